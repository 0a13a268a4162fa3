// The views that show pictures from the network: the image loader, the player's
// cover, the coloured headers behind the home app bar with their sliding stack,
// and the book card that opens the details page.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <utility>

#include "common/routers/app_pages.h"
#include "common/services/storage_service.h"
#include "common/widgets/app_bar_bg_wiew.h"
#include "common/widgets/appbar_header_pages.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/network_avatar.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/two_list.h"
#include "platform/clock.h"
#include "platform/container_transform.h"
#include "platform/navigator.h"
#include "platform/tab_controller.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/pointer_input.h"
#include "support/rendering.h"
#include "support/warning_catcher.h"

using testing_support::await;
using testing_support::spinUntil;

namespace {

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Half red, half blue, left and right: sharp at the seam until it is blurred.
QImage twoColours() {
  QImage image(200, 100, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, 100, 100, QColor(220, 30, 30));
  p.fillRect(100, 0, 100, 100, QColor(30, 30, 220));
  return image;
}

QImage filled(QColor color) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// What the view itself paints, at pixel ratio 1.
QImage renderNetworkView(QWidget* w) {
  return testing_support::renderView(w, 1, Qt::transparent, QWidget::DrawChildren);
}

class NetworkViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures["red.png"] = png(filled(QColor(200, 40, 40)));
    pictures["white.png"] = png(filled(Qt::white));  // no colour a palette can take
    pictures["seam.png"] = png(twoColours());
    service.onStatic("GET", "/pictures/*", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.path.substr(std::string("/pictures/").size());
      const auto it = pictures.find(name);
      if (it == pictures.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second.toStdString(), "image/png");
    });
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    platform::Clock::setScale(20);
    window.resize(375, 812);
    window.show();
  }
  void TearDown() override {
    // Views that went away leave their fetches running; let them end before the service does.
    EXPECT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
    NetworkImageLoader::instance().clear();
    HeaderColorCache::instance().clear();
    QCoreApplication::processEvents();
    service.stop();
  }

  QString url(const std::string& path) const { return QString::fromStdString(service.root("static") + path); }
  size_t requestsFor(const std::string& path) const { return service.requestsTo("/" + path).size(); }

  sample::SampleService service;
  std::map<std::string, QByteArray> pictures;
  QWidget window;
};

}  // namespace

// --- the loader ------------------------------------------------------------------------------

TEST_F(NetworkViewsTest, TheLoaderAsksOnceForAPictureAndKeepsOnlySuccesses) {
  NetworkImageLoader& loader = NetworkImageLoader::instance();
  const QString red = url("pictures/red.png");

  // Two askers at once share one request; a third later answers from memory.
  std::optional<QImage> first, second;
  auto a = [&]() -> QCoro::Task<> { first = co_await loader.load(red); };
  auto b = [&]() -> QCoro::Task<> { second = co_await loader.load(red); };
  a();
  b();
  ASSERT_TRUE(spinUntil([&] { return first && second; }));
  EXPECT_EQ(first->size(), QSize(64, 64));
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(requestsFor("pictures/red.png"), 1u);
  EXPECT_TRUE(loader.cached(red));
  EXPECT_TRUE(await(loader.load(red)));
  EXPECT_EQ(requestsFor("pictures/red.png"), 1u);

  // A missing picture, one that is no picture, and addresses of other kinds answer none.
  pictures["broken.png"] = "not a picture";
  for (const QString& bad : {url("pictures/missing.png"), url("pictures/broken.png"), QStringLiteral("/tmp/x.png"),
                             QStringLiteral("ftp://example.com/a.png"), QString()}) {
    EXPECT_FALSE(await(loader.load(bad))) << bad.toStdString();
    EXPECT_FALSE(loader.cached(bad));
  }
  // Failures are not kept: the picture is asked for again.
  EXPECT_FALSE(await(loader.load(url("pictures/missing.png"))));
  EXPECT_EQ(requestsFor("pictures/missing.png"), 2u);
}

TEST(NetworkImageSizes, APictureIsDecodedJustLargeEnoughToCoverItsBoxAndNeverAboveItsOwnSize) {
  struct Case {
    QSize source, box, decoded;
  };
  const Case cases[] = {
      {{300, 400}, {110, 140}, {110, 147}},  // the width binds; the shape is kept
      {{300, 400}, {150, 100}, {150, 200}},
      {{750, 360}, {750, 500}, {750, 360}},  // taller than the picture: its own size
      {{64, 64}, {200, 200}, {64, 64}},      // never scaled up
      {{300, 400}, {}, {300, 400}},          // no box: its own size
      {{1000, 10}, {3, 3}, {300, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetworkImageLoader::decodedSize(c.source, c.box), c.decoded) << c.source.width() << "x" << c.box.width();
  // A box of 110.4 x 139.1 at pixel ratio 2 takes whole device pixels.
  EXPECT_EQ(NetworkImageLoader::pixelsFor(QSizeF(110.4, 139.1), 2), QSize(221, 279));
  EXPECT_EQ(NetworkImageLoader::pixelsFor(QSizeF(0, 10), 2), QSize());
}

TEST_F(NetworkViewsTest, EachSizeOfAPictureIsKeptApartAndALargerOneStandsInForASmaller) {
  NetworkImageLoader& loader = NetworkImageLoader::instance();
  QImage big(300, 400, QImage::Format_RGB32);
  big.fill(QColor(30, 120, 200));
  pictures["big.png"] = png(big);
  const QString address = url("pictures/big.png");

  const std::optional<QImage> card = await(loader.load(address, QSize(110, 140)));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->size(), QSize(110, 147));
  EXPECT_EQ(card->pixelColor(50, 50), QColor(30, 120, 200));
  EXPECT_FALSE(loader.cached(address)) << "the whole picture was never decoded";
  // A larger box is not served the small decode.
  EXPECT_FALSE(loader.cached(address, QSize(220, 280)));
  const std::optional<QImage> large = await(loader.load(address, QSize(220, 280)));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->size(), QSize(220, 294));
  EXPECT_EQ(requestsFor("pictures/big.png"), 2u);
  // Both stay; each size gets its own.
  EXPECT_EQ(loader.cached(address, QSize(110, 140))->size(), QSize(110, 147));
  EXPECT_EQ(loader.cached(address, QSize(220, 280))->size(), QSize(220, 294));
  // A box no decode was made for takes the smallest one with enough pixels, without a request.
  EXPECT_EQ(loader.cached(address, QSize(150, 190))->size(), QSize(220, 294));
  EXPECT_EQ(await(loader.load(address, QSize(40, 40)))->size(), QSize(110, 147));
  EXPECT_EQ(requestsFor("pictures/big.png"), 2u);
  // The whole picture, asked without a box, is its own entry and serves every box.
  EXPECT_EQ(await(loader.load(address))->size(), QSize(300, 400));
  EXPECT_EQ(loader.cached(address, QSize(600, 800))->size(), QSize(300, 400));
  loader.clear();
  EXPECT_FALSE(loader.cached(address, QSize(110, 140)));
}

TEST_F(NetworkViewsTest, ACardAsksForItsCoverAtTheSizeItShowsIt) {
  QImage big(300, 400, QImage::Format_RGB32);
  big.fill(QColor(30, 120, 200));
  pictures["cover.png"] = png(big);
  const QString address = url("pictures/cover.png");
  auto* card = new TwoList(TwoList::Fields{.cover = address, .title = QStringLiteral("书")}, &window);
  card->setGeometry(0, 0, 110, 170);
  card->show();
  ASSERT_TRUE(spinUntil([&] { return card->hasCover(); }));
  const QSize pixels = NetworkImageLoader::pixelsFor(card->coverRect().size(), card->devicePixelRatioF());
  const std::optional<QImage> shown = NetworkImageLoader::instance().cached(address, pixels);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), NetworkImageLoader::decodedSize(QSize(300, 400), pixels));
  EXPECT_LT(shown->width(), 300);
  EXPECT_FALSE(NetworkImageLoader::instance().cached(address));
  // Grown to twice the size, it asks once more for the larger box; shrunk back, for nothing.
  card->setGeometry(0, 0, 220, 340);
  ASSERT_TRUE(spinUntil([&] { return requestsFor("pictures/cover.png") == 2; }));
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
  card->setGeometry(0, 0, 110, 170);
  QCoreApplication::processEvents();
  EXPECT_EQ(requestsFor("pictures/cover.png"), 2u);
  EXPECT_TRUE(NetworkImageLoader::instance().isIdle());
  // A card of the same cover laid out at the first size is served from memory at once.
  auto* again = new TwoList(TwoList::Fields{.cover = address, .title = QStringLiteral("书")}, &window);
  again->setGeometry(0, 0, 110, 170);
  again->show();
  EXPECT_TRUE(again->hasCover());
  EXPECT_EQ(requestsFor("pictures/cover.png"), 2u);
}

// The card keeps its drawn face between paints: what arrives or changes later must still show.
TEST_F(NetworkViewsTest, ACardRedrawsItsFaceWhenItsCoverArrivesAndWhenItIsResized) {
  QImage blue(300, 400, QImage::Format_RGB32);
  blue.fill(QColor(30, 120, 200));
  pictures["late.png"] = png(blue);
  auto* card = new TwoList(TwoList::Fields{.cover = url("pictures/late.png"), .title = QStringLiteral("书")}, &window);
  card->setGeometry(0, 0, 110, 170);
  card->show();
  const auto coverColourAt = [&](QPointF at) {
    const QImage shot = card->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor((at * ratio).toPoint());
  };
  const QColor coverBlue(30, 120, 200);
  ASSERT_FALSE(card->hasCover());
  EXPECT_NE(coverColourAt(card->coverRect().center()), coverBlue) << "the placeholder while it loads";
  ASSERT_TRUE(spinUntil([&] { return card->hasCover(); }));
  // Shown as soon as the memory of the card's face is there.
  EXPECT_TRUE(spinUntil([&] { return coverColourAt(card->coverRect().center()) == coverBlue; }))
      << "the cover once it came";
  card->setGeometry(0, 0, 220, 340);
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
  QCoreApplication::processEvents();
  const QRectF grown = card->coverRect();
  EXPECT_EQ(card->grab().size(), QSize(220, 340));
  EXPECT_TRUE(spinUntil([&] { return coverColourAt(grown.bottomRight() - QPointF(20, 20)) == coverBlue; }))
      << "the cover over the whole larger box";
}

// An avatar keeps its drawn face between paints: the face must follow the picture
// that arrives, and a failed or missing one leaves the stand-in.
TEST_F(NetworkViewsTest, AnAvatarShowsItsStandInUntilItsPictureComesAndKeepsItWhenNoneDoes) {
  const QColor red(200, 40, 40), grey(0xBD, 0xBD, 0xBD);
  const QImage noface(QStringLiteral(":/assets/images/noface.jpg"));
  ASSERT_FALSE(noface.isNull());
  const QColor nofaceCentre = noface.pixelColor(noface.width() / 2, noface.height() / 2);
  struct Case {
    const char* name;
    std::string path;  // empty: no address
    QString fallback;
    QColor before, after;
  };
  const Case cases[] = {
      {"a picture that comes", "pictures/red.png", QStringLiteral(":/assets/images/noface.jpg"), nofaceCentre, red},
      {"a picture that does not", "pictures/missing.png", QStringLiteral(":/assets/images/noface.jpg"), nofaceCentre,
       nofaceCentre},
      {"no address, no packaged stand-in", "", QString(), grey, grey},
  };
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* avatar = new NetworkAvatar(c.path.empty() ? QString() : url(c.path), {40, 20, c.fallback}, &window);
    avatar->move(10, 10);
    avatar->show();
    const auto centre = [&] {
      const QImage shot = avatar->grab().toImage();
      return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    EXPECT_TRUE(near(centre(), c.before)) << centre().name().toStdString();
    ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(centre(), c.after)) << centre().name().toStdString();
    EXPECT_EQ(renderNetworkView(avatar).pixelColor(1, 1).alpha(), 0) << "the corner is cut round";
    delete avatar;
  }
}

TEST_F(NetworkViewsTest, TheLoaderGivesUpOnAStalledHost) {
  service.setFault("static", "/pictures/red.png", {sample::FaultKind::Stall, 0});
  platform::Clock::setPeerScale(200);  // the 15 s limit passes in 75 ms
  EXPECT_FALSE(await(NetworkImageLoader::instance().load(url("pictures/red.png"))));
  service.clearFaults();
}

TEST_F(NetworkViewsTest, AFetchEndsWhenTheLastViewWaitingForItHasGoneUnlessSomeoneElseWaits) {
  service.setFault("static", "/pictures/red.png", {sample::FaultKind::Stall, 0});
  platform::Clock::setPeerScale(0.001);  // the 15 s limit stays out of reach: only the views end the fetch
  NetworkImageLoader& loader = NetworkImageLoader::instance();
  const QString red = url("pictures/red.png");
  struct Asker {
    std::optional<std::optional<QImage>> answer;
  };
  const auto ask = [&](Asker& asker, const QObject* owner) -> QCoro::Task<> {
    if (owner) {
      asker.answer = co_await loader.load(red, owner);
    } else {
      asker.answer = co_await loader.load(red);
    }
  };

  // Two views share the fetch: it lasts until both have gone, then ends at once.
  auto* first = new QObject;
  auto* second = new QObject;
  Asker a, b;
  ask(a, first);
  ask(b, second);
  ASSERT_TRUE(spinUntil([&] { return !service.requestsTo("/pictures/red.png").empty(); }));
  delete first;
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(loader.isIdle());
  EXPECT_FALSE(a.answer);
  delete second;
  ASSERT_TRUE(spinUntil([&] { return a.answer && b.answer; }));
  EXPECT_FALSE(*a.answer);
  EXPECT_TRUE(loader.isIdle());
  EXPECT_FALSE(loader.cached(red));

  // A waiter without a view keeps it running to its end: the picture comes.
  service.setFault("static", "/pictures/red.png", {sample::FaultKind::Delay, 300});
  auto* view = new QObject;
  Asker c, d;
  ask(c, view);
  ask(d, nullptr);
  delete view;
  ASSERT_TRUE(spinUntil([&] { return c.answer && d.answer; }));
  ASSERT_TRUE(*d.answer);
  EXPECT_EQ((*d.answer)->size(), QSize(64, 64));
  service.clearFaults();
}

// --- the player's cover ------------------------------------------------------------------------

TEST_F(NetworkViewsTest, TheCoverSpinsWhileLoadingAndFallsBackToTheNoFacePicture) {
  testing_support::WarningCatcher warnings;
  auto* cover = new PNetworkImage(url("covers/1001.jpg"), &window);
  cover->show();
  EXPECT_EQ(cover->size(), QSize(150, 170));
  EXPECT_EQ(cover->state(), PNetworkImage::State::loading);
  auto* ring = cover->findChild<CircularProgress*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_TRUE(ring->isTurning());
  ASSERT_TRUE(spinUntil([&] { return cover->state() != PNetworkImage::State::loading; }));
  EXPECT_EQ(cover->state(), PNetworkImage::State::loaded);
  EXPECT_FALSE(ring->isVisible());

  auto* missing = new PNetworkImage(url("pictures/none.png"), &window);
  missing->move(0, 200);
  missing->show();
  ASSERT_TRUE(spinUntil([&] { return missing->state() != PNetworkImage::State::loading; }));
  EXPECT_EQ(missing->state(), PNetworkImage::State::failed);
  ASSERT_FALSE(QImage(PNetworkImage::fallbackAsset()).isNull());
  const QImage shown = renderNetworkView(missing);
  EXPECT_NE(shown.pixelColor(75, 85).alpha(), 0);  // the packaged picture fills the box
  EXPECT_NE(shown.pixelColor(2, 2).alpha(), 0);
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

// --- the sliding stack of backgrounds ------------------------------------------------------------

TEST(AppBarBgWiew, PlacesBackgroundsByTheTabPosition) {
  using Offsets = std::vector<std::optional<double>>;
  const struct {
    double value;
    int selected;
    Offsets offsets;
  } cases[] = {
      {0, 0, {0.0, std::nullopt, std::nullopt}},  // at rest: only the selected one
      {1, 1, {std::nullopt, 0.0, std::nullopt}},  //
      {0.5, 0, {-187.5, 187.5, 562.5}},           // half-way: 0 is half off to the left
      {0.25, 1, {-93.75, 281.25, 656.25}},        // the index may already have moved on
      {1, 0, {-375.0, 0.0, 375.0}},               // passing tab 1 on the way to 2 still slides
      {2, 2, {std::nullopt, std::nullopt, 0.0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppBarBgWiew::leftOffsets(c.value, c.selected, 3, 375), c.offsets) << c.value << " " << c.selected;
  }
}

TEST(AppBarBgWiew, FollowsASwipeBetweenChannels) {
  QWidget window;
  window.resize(375, 812);
  platform::TabController tabs(2);
  auto* white = new AppbarColorBgHeaderPage;
  auto* other = new AppbarColorBgHeaderPage;
  auto* stack = new AppBarBgWiew(&tabs, {white, other}, &window);
  stack->setGeometry(0, 0, 375, 406);
  window.show();
  EXPECT_TRUE(white->isVisible());
  EXPECT_FALSE(other->isVisible());
  EXPECT_EQ(white->geometry(), QRect(0, 0, 375, 406));  // the screen's width, half its height

  tabs.followPages(0.5, false);
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(white->x(), -188);
  EXPECT_EQ(other->x(), 188);
  tabs.followPages(1.0, true);
  EXPECT_FALSE(white->isVisible());
  EXPECT_EQ(other->x(), 0);
}

// --- the three headers ----------------------------------------------------------------------------

TEST_F(NetworkViewsTest, TheBlurredHeaderShowsTheBannerSoftlyAndNothingWithout) {
  testing_support::WarningCatcher warnings;
  HeaderImage image;
  auto* header = new AppbarImageHeaderPage(&image, &window);
  header->setGeometry(QRect(QPoint(0, 0), header->sizeHint()));
  header->show();
  EXPECT_EQ(header->size(), QSize(375, 406));
  EXPECT_TRUE(header->shownImage().isNull());
  EXPECT_EQ(renderNetworkView(header).pixelColor(187, 200).alpha(), 0);

  image.set(NetworkImageRef{url("pictures/seam.png")});
  ASSERT_TRUE(spinUntil([&] { return !header->shownImage().isNull(); }));
  const QImage shown = renderNetworkView(header);
  // Red on the left, blue on the right, and a soft seam: colours mix well away from the middle.
  EXPECT_GT(shown.pixelColor(20, 200).red(), 150);
  EXPECT_GT(shown.pixelColor(355, 200).blue(), 150);
  const QColor nearSeam = shown.pixelColor(187 - 15, 200);
  EXPECT_GT(nearSeam.blue(), 50);
  EXPECT_GT(nearSeam.red(), 50);

  // A large banner is decoded only as finely as the blur can show, never at its own size.
  QImage large(1500, 1600, QImage::Format_RGB32);
  large.fill(QColor(30, 160, 90));
  pictures["large.png"] = png(large);
  const QString largeUrl = url("pictures/large.png");
  image.set(NetworkImageRef{largeUrl});
  ASSERT_TRUE(spinUntil([&] { return !header->shownImage().isNull(); }));
  EXPECT_LT(header->shownImage().width(), header->width());
  EXPECT_EQ(renderNetworkView(header).pixelColor(187, 200), QColor(30, 160, 90));
  EXPECT_FALSE(NetworkImageLoader::instance().cached(largeUrl));
  // Nor is it for its colour.
  const std::optional<QColor> colour = await(AppbarImageColorBgHeaderPage::calculation(NetworkImageRef{largeUrl}));
  ASSERT_TRUE(colour);
  EXPECT_GT(colour->green(), 140);
  EXPECT_FALSE(NetworkImageLoader::instance().cached(largeUrl));

  image.set(std::nullopt);
  EXPECT_TRUE(header->shownImage().isNull());
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

TEST_F(NetworkViewsTest, TheColourHeaderPaintsTheCachedColourAtEightyPercent) {
  HeaderImage image;
  auto* header = new AppbarImageColorBgHeaderPage(&image, 24, &window);
  header->show();
  EXPECT_EQ(header->sizeHint(), QSize(0, 0));  // nothing without a picture

  const NetworkImageRef banner{url("pictures/red.png")};
  image.set(banner);
  EXPECT_EQ(header->sizeHint(), QSize(375, 24 + 101));
  header->resize(header->sizeHint());
  EXPECT_EQ(header->shownColor(), QColor(Qt::transparent));  // the map has no colour yet

  AppbarImageColorBgHeaderPage::cacheColor().put(banner, QColor(10, 120, 200));
  EXPECT_EQ(header->shownColor().rgb(), QColor(10, 120, 200).rgb());
  EXPECT_NEAR(header->shownColor().alphaF(), 0.8, 0.01);
  EXPECT_NEAR(renderNetworkView(header).pixelColor(100, 60).alphaF(), 0.8, 0.01);

  // Same address at another scale is another picture.
  image.set(NetworkImageRef{banner.url, 2.0});
  EXPECT_EQ(header->shownColor(), QColor(Qt::transparent));
}

TEST_F(NetworkViewsTest, TheColourIsTakenOnceAndReadFromThePreferencesOnTheNextRun) {
  StorageService* storage = await(StorageService::init());
  const NetworkImageRef banner{url("pictures/red.png")};
  const QString id = banner.url;

  const std::optional<QColor> color = await(AppbarImageColorBgHeaderPage::calculationCache(banner, id));
  ASSERT_TRUE(color);
  EXPECT_GT(color->red(), 150);
  EXPECT_LT(color->green(), 100);
  EXPECT_EQ(storage->loadColor(QStringLiteral("image_bg_:") + id), color);
  ASSERT_TRUE(storage->flush());

  // The next run: a new store over the same file, and the picture gone from the host.
  NetworkImageLoader::instance().clear();
  pictures.erase("red.png");
  service.clearLog();
  await(StorageService::init());
  EXPECT_EQ(await(AppbarImageColorBgHeaderPage::calculationCache(banner, id)), color);
  EXPECT_EQ(requestsFor("pictures/red.png"), 0u);
}

TEST_F(NetworkViewsTest, APictureWithoutADominantColourStoresNothing) {
  StorageService* storage = await(StorageService::init());
  for (const char* name : {"pictures/white.png", "pictures/missing.png"}) {
    const NetworkImageRef picture{url(name)};
    EXPECT_FALSE(await(AppbarImageColorBgHeaderPage::calculationCache(picture, picture.url))) << name;
    EXPECT_FALSE(storage->containsKey(QStringLiteral("image_bg_:") + picture.url)) << name;
  }
}

TEST(AppbarColorBgHeaderPage, IsWhiteAcrossHalfTheScreen) {
  QWidget window;
  window.resize(375, 812);
  auto* page = new AppbarColorBgHeaderPage(&window);
  page->resize(page->sizeHint());
  window.show();
  EXPECT_EQ(page->size(), QSize(375, 406));
  EXPECT_EQ(renderNetworkView(page).pixelColor(100, 100), QColor(Qt::white));
}

// --- the book card ----------------------------------------------------------------------------------

TEST(TwoList, LabelsAndUpdateLines) {
  const std::optional<QString> none;
  const struct {
    std::optional<QString> type;
    std::optional<QString> label;
  } types[] = {{QString("1"), QString("漫画")}, {QString("2"), QString("电子书")}, {QString("3"), QString("听书")},
               {QString("4"), QString("音频")}, {QString("9"), QString("")},       {none, none}};
  for (const auto& t : types) EXPECT_EQ(TwoList::typeLabel(t.type), t.label) << t.type.value_or("-").toStdString();

  const struct {
    std::optional<QString> updateTo, status, line;
  } lines[] = {{QString("第12话"), QString("1"), QString("完结")},
               {QString("第12话"), QString("0"), QString("更新至:第12话")},
               {QString("第12话"), none, QString("更新至:第12话")},
               {none, QString("1"), none}};
  for (const auto& l : lines) EXPECT_EQ(TwoList::updateLine(l.updateTo, l.status), l.line);

  EXPECT_TRUE(TwoList::isNetworkCover("http://a/b.jpg"));
  EXPECT_TRUE(TwoList::isNetworkCover("https://a/b.jpg"));
  EXPECT_FALSE(TwoList::isNetworkCover("/home/u/Downloads/import/i_book_1/cover.png"));
}

// The card's lines at the sizes the grids give it (a home section's with its recommendation,
// the search results' without): each a band of ink of its own, blank rows between, the
// last whole inside the card.
TEST(TwoList, ItsTextLinesStandApartInsideTheCard) {
  const std::optional<QString> none;
  const struct {
    QSize size;
    std::optional<QString> recommendation;
    size_t lines;
  } cards[] = {{QSize(172, 246), QStringLiteral("推荐语：好看gy"), 3}, {QSize(180, 240), none, 2}};
  for (const auto& c : cards) {
    TwoList card(TwoList::Fields{.cover = QString(),
                                 .title = QStringLiteral("星河漫游记Qg"),
                                 .recommendation = c.recommendation,
                                 .updateTo = QStringLiteral("第12话")});
    card.resize(c.size);
    QImage face(c.size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::white);
    card.render(&face, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<std::pair<int, int>> bands;  // first and last inked row
    for (int y = static_cast<int>(card.coverRect().bottom()); y < c.size.height(); ++y) {
      bool inked = false;
      for (int x = 0; x < c.size.width() && !inked; ++x) inked = qGray(face.pixel(x, y)) < 200;
      if (!inked) continue;
      if (!bands.empty() && bands.back().second == y - 1) {
        bands.back().second = y;
      } else {
        bands.emplace_back(y, y);
      }
    }
    const QString at = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
    ASSERT_EQ(bands.size(), c.lines) << at.toStdString() << ": lines that touch make one band, a line cut off none";
    EXPECT_LT(bands.back().second, c.size.height() - 1) << at.toStdString() << ": the last line is cut";
  }
}

// The lines beside the red type tag at the card's lower right end before it, cut
// with an ellipsis, rather than running on under it.
TEST(TwoList, TheLinesBesideTheTypeTagEndBeforeIt) {
  const QSize size(172, 246);
  TwoList card(TwoList::Fields{.bookType = QStringLiteral("1"),
                               .cover = QString(),
                               .title = QStringLiteral("星河"),
                               .recommendation = QStringLiteral("一段穿越星海的寻父之旅，一段穿越星海的寻父之旅"),
                               .updateTo = QStringLiteral("第12话")});
  card.resize(size);
  QImage face(size, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::white);
  card.render(&face, QPoint(), QRegion(), QWidget::RenderFlags());
  // The tag: red from its left edge to the card's right one, along the bottom row.
  int tagLeft = size.width();
  while (tagLeft > 0 && face.pixelColor(tagLeft - 1, size.height() - 2) == QColor(Qt::red)) --tagLeft;
  ASSERT_LT(tagLeft, size.width() - 10);
  // The grey text ink in the tag's rows, beside it.
  int rightmostInk = -1;
  for (int y = size.height() - TwoList::kLabelHeight; y < size.height(); ++y)
    for (int x = 0; x < tagLeft; ++x) {
      const QColor c = face.pixelColor(x, y);
      if (qGray(c.rgb()) < 200 && qAbs(c.red() - c.green()) < 40) rightmostInk = std::max(rightmostInk, x);
    }
  ASSERT_GE(rightmostInk, 0) << "the recommendation is beside the tag";
  EXPECT_LT(rightmostInk, tagLeft - 2) << "a gap before the tag, not text running under it";
}

const QColor kPageColour(250, 240, 200);
const QColor kDetailsColour(20, 160, 60);

class BookCardTest : public NetworkViewsTest {
 protected:
  void SetUp() override {
    NetworkViewsTest::SetUp();
    navigator = new platform::Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->setRoutes({{QStringLiteral("/application"),
                           [this](const platform::Route&) -> QWidget* {
                             auto* page = new QWidget;
                             page->setAutoFillBackground(true);
                             QPalette look;
                             look.setColor(QPalette::Window, kPageColour);
                             page->setPalette(look);
                             auto* list = new QWidget(page);
                             list->setGeometry(0, 100, 375, 400);
                             card = new OpenContainerWrapper(
                                 {QStringLiteral("1001"), url("covers/1001.jpg"), QString("1"), QString("星港漫游"),
                                  QString("第6话"), QString("一段推荐语"), QString("1")},
                                 list);
                             card->setGeometry(20, 20, 110, 171);
                             return page;
                           },
                           nullptr}});
    platform::Navigator::setRoot(navigator);
    navigator->pushNamed(QStringLiteral("/application"));
    navigator->show();
  }
  void TearDown() override {
    OpenContainerWrapper::setDetailsPageFactory({});
    platform::Navigator::setRoot(nullptr);
    delete navigator;
    NetworkViewsTest::TearDown();
  }

  void tapCard(QPoint at = QPoint(50, 60)) {
    quint64 t = 1000;
    const QPoint inWindow = card->mapTo(&window, at);
    testing_support::mouse(&window, QEvent::MouseButtonPress, inWindow, t);
    testing_support::mouse(&window, QEvent::MouseButtonRelease, inWindow, t + 60);
  }

  platform::Navigator* navigator = nullptr;
  QPointer<OpenContainerWrapper> card;
};

TEST_F(BookCardTest, ATapGrowsTheCardIntoTheDetailsPageAndBack) {
  testing_support::WarningCatcher warnings;
  QStringList built;
  OpenContainerWrapper::setDetailsPageFactory([&](const QString& bookId, const QString& cover) -> QWidget* {
    built << bookId + " " + cover;
    auto* page = new QLabel(QStringLiteral("详情"));
    page->setAutoFillBackground(true);
    QPalette look;
    look.setColor(QPalette::Window, kDetailsColour);
    page->setPalette(look);
    return page;
  });
  auto* face = qobject_cast<TwoList*>(card->closedFace());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->fields().title, "星港漫游");
  ASSERT_TRUE(spinUntil([&] { return face->hasCover(); }));

  QSignalSpy opened(card.data(), &OpenContainerWrapper::detailsOpened);
  tapCard();
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(built, QStringList{"1001 " + url("covers/1001.jpg")});
  ASSERT_NE(navigator->current(), nullptr);
  EXPECT_EQ(navigator->current()->name(), "/details");
  EXPECT_EQ(navigator->current()->argument<QString>("bookId"), "1001");
  EXPECT_EQ(navigator->current()->argument<QString>("cover"), url("covers/1001.jpg"));

  // The transform runs over the navigator for 500 ms and goes away.
  QPointer<platform::ContainerTransition> opening = card->transition();
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->parentWidget(), navigator);
  // At its start the card's page still shows around the card, although the navigator shows the new page.
  const QImage start = opening->grab().toImage();
  EXPECT_EQ(start.pixelColor(5, 790).rgb(), kPageColour.rgb());
  ASSERT_TRUE(spinUntil([&] { return !opening; }));
  EXPECT_EQ(navigator->grab().toImage().pixelColor(5, 790).rgb(), kDetailsColour.rgb());
  tapCard();  // the card is beneath the page now: nothing opens twice
  EXPECT_EQ(built.size(), 1);

  // Back, the page shrinks into the card.
  QSignalSpy closed(card.data(), &OpenContainerWrapper::detailsClosed);
  navigator->pop();
  ASSERT_TRUE(spinUntil([&] { return closed.count() == 1; }));
  EXPECT_EQ(navigator->current()->name(), "/application");
  QPointer<platform::ContainerTransition> closing = card->transition();
  ASSERT_TRUE(closing);
  ASSERT_TRUE(spinUntil([&] { return !closing; }));
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

// A page pushed while the card grows (the details page asking for a sign-in at once)
// opens under the transform, which keeps running over it.
TEST_F(BookCardTest, APagePushedWhileTheCardGrowsOpensUnderTheTransform) {
  OpenContainerWrapper::setDetailsPageFactory(
      [](const QString&, const QString&) -> QWidget* { return new QLabel(QStringLiteral("详情")); });
  tapCard();
  QPointer<platform::ContainerTransition> opening = card->transition();
  ASSERT_TRUE(opening);
  navigator->push({QStringLiteral("/login"),
                   [](const platform::Route&) -> QWidget* {
                     auto* page = new QWidget;
                     page->setAutoFillBackground(true);
                     QPalette look;
                     look.setColor(QPalette::Window, kDetailsColour);
                     page->setPalette(look);
                     return page;
                   },
                   nullptr});
  EXPECT_EQ(navigator->grab().toImage().pixelColor(5, 790).rgb(), kPageColour.rgb())
      << "the pushed page covers the transform";
  ASSERT_TRUE(spinUntil([&] { return !opening; }));
  EXPECT_EQ(navigator->grab().toImage().pixelColor(5, 790).rgb(), kDetailsColour.rgb());
}

// The window closed while the card grows takes the transform with it.
TEST_F(BookCardTest, TheWindowClosedWhileTheCardGrowsTakesTheTransformWithIt) {
  OpenContainerWrapper::setDetailsPageFactory(
      [](const QString&, const QString&) -> QWidget* { return new QLabel(QStringLiteral("详情")); });
  tapCard();
  QPointer<platform::ContainerTransition> opening = card->transition();
  ASSERT_TRUE(opening);
  ASSERT_LT(opening->progress(), 1.0) << "still running";
  QSignalSpy finished(opening.data(), &platform::ContainerTransition::finished);
  platform::Navigator::setRoot(nullptr);
  delete std::exchange(navigator, nullptr);
  EXPECT_FALSE(opening);
  EXPECT_EQ(finished.count(), 0) << "no run ends on a transition being taken apart";
}

TEST_F(BookCardTest, NoFactoryOrADragOpensNothing) {
  tapCard();  // the details page has not been plugged in yet
  EXPECT_EQ(navigator->current()->name(), "/application");
  EXPECT_EQ(card->transition(), nullptr);

  int built = 0;
  OpenContainerWrapper::setDetailsPageFactory([&](const QString&, const QString&) -> QWidget* {
    ++built;
    return new QWidget;
  });
  quint64 t = 1000;
  const QPoint from = card->mapTo(&window, QPoint(50, 60));
  testing_support::drag(&window, from, from + QPoint(0, 300), 6, 16, t);
  EXPECT_EQ(built, 0);
  EXPECT_EQ(navigator->current()->name(), "/application");
}

// A closed card drawn at the phone's pixel ratio: white inside its rounded corners
// (cover placeholder and text part alike), see-through at the corners, and its
// shadow along the bottom.
TEST_F(BookCardTest, AClosedCardIsWhiteInsideItsCornersWithItsShadowBelow) {
  // A square-cornered card of the same size drawn first lends it nothing of its look.
  auto* square = new OpenContainerWrapper({.bookId = QStringLiteral("2"), .radius = 0}, &window);
  square->setGeometry(200, 600, 110, 171);
  square->show();
  EXPECT_EQ(testing_support::renderView(square, 2, Qt::transparent, QWidget::DrawChildren).pixelColor(0, 0),
            QColor(Qt::white));
  auto* wrapper =
      new OpenContainerWrapper({.bookId = QStringLiteral("1"), .title = QStringLiteral("书"), .radius = 4}, &window);
  wrapper->setGeometry(0, 600, 110, 171);
  wrapper->show();
  const QImage shown = testing_support::renderView(wrapper, 2, Qt::transparent, QWidget::DrawChildren);
  struct Probe {
    const char* where;
    QPointF at;  // logical
    bool white;
    int maxAlpha;
  };
  const Probe probes[] = {{"cover placeholder", {55, 40}, true, 255},
                          {"text part, right of the title", {100, 150}, true, 255},
                          {"left rim, mid-height", {1, 85}, true, 255},
                          {"top-left corner", {0, 0}, false, 128},
                          {"shadow row", {55, 170.5}, false, 128}};
  for (const Probe& p : probes) {
    const QColor c = shown.pixelColor((p.at * 2).toPoint());
    if (p.white) {
      EXPECT_EQ(c, QColor(Qt::white)) << p.where;
    } else {
      EXPECT_LT(c.alpha(), p.maxAlpha) << p.where;
    }
  }
  EXPECT_GT(shown.pixelColor(110, 341).alpha(), 0) << "the shadow is drawn";
}

TEST_F(BookCardTest, AClosedBuilderGivesTheFace) {
  auto* wrapper = new OpenContainerWrapper(
      {QStringLiteral("2001"), url("banners/2001.jpg"), {}, {}, {}, {}, {}, 20, [] { return new QLabel("横幅"); }},
      &window);
  wrapper->setGeometry(0, 600, 375, 150);
  wrapper->show();
  auto* face = qobject_cast<QLabel*>(wrapper->closedFace());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(), "横幅");
  EXPECT_FALSE(face->mask().isEmpty());  // corners of radius 20 are cut
  EXPECT_FALSE(face->mask().contains(QPoint(1, 1)));
  EXPECT_TRUE(face->mask().contains(QPoint(187, 75)));
}
