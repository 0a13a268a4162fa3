// Online and local comic pages offscreen: keys and headers, the shown size, the
// retry rules, broken files, and a scrambled chapter page from the sample
// service checked pixel by pixel.

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "catalogue.h"
#include "comic_test_routes.h"
#include "media.h"
#include "pages/comic/cache/cache_store.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/cache/transport_unscrambler.h"
#include "pages/comic/picture_match.h"
#include "pages/comic/widgets/image_with_retry.h"
#include "pages/comic/widgets/local_image.h"
#include "platform/clock.h"
#include "sample_service.h"
#include "support/async.h"

namespace {

using testing_support::spinUntil;
using Face = PagePicture::Face;

// The file name is fixed because the cache key falls back on it when there is no sort. Without a
// width and height the file tells nothing of its size.
ObtainingResourcesResponse fileOf(QString url, std::optional<qint64> sort, std::optional<qint64> encType,
                                  qint64 width = 0, qint64 height = 0) {
  ObtainingResourcesResponse f;
  f.url = std::move(url);
  f.sort = sort;
  f.encType = encType;
  f.width = width;
  f.height = height;
  f.fileName = QStringLiteral("p001.jpg");
  f.mediaType = 0;
  return f;
}

TEST(ImageWithRetryKeys, KeysAndHeadersFollowTheFile) {
  EXPECT_EQ(ImageWithRetry::cacheKeyOf("9001-100103", fileOf("u", 12, 0)), "9001-100103-12");
  EXPECT_EQ(ImageWithRetry::cacheKeyOf("9001-100103", fileOf("u", std::nullopt, 0)), "9001-100103-p001.jpg");
  const std::pair<std::optional<qint64>, CacheHeaders> cases[] = {
      {0, {}}, {1, {{"encType", "1"}}}, {2, {{"encType", "2"}}}, {std::nullopt, {{"encType", "null"}}}};
  // An encType of 0 sends no header, while a missing one sends the text "null". The two are not
  // the same to the server.
  for (const auto& [enc, headers] : cases) EXPECT_EQ(ImageWithRetry::httpHeadersOf(fileOf("u", 1, enc)), headers);
}

// Hosts pages in a window of 375 x 812 over a real cache and the sample service. The host is
// declared after the cache and so destroyed before it, which means the views it owns go before the
// cache they refer to.
class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    cache = std::make_unique<MyCacheManager>(folder.path() + "/customCacheKey");
    host.resize(375, 812);
    layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  QString url(const std::string& path) const {
    return QString::fromStdString(service.root("static") + (path.starts_with('/') ? path.substr(1) : path));
  }
  ImageWithRetry* online(const ObtainingResourcesResponse& f, PagePicture::Axis axis = PagePicture::Axis::vertical) {
    auto* view = new ImageWithRetry(f, "1001-100102", axis, 12, *cache);
    // The layout gives the view the host's width and makes the host its owner. A test that wants
    // it gone earlier deletes it, which also takes it out of the layout.
    layout->addWidget(view);
    host.show();
    return view;
  }
  // A scrolled page in a window of 812 rows, as the list's viewport is, at its height for the width.
  ImageWithRetry* inViewport(const ObtainingResourcesResponse& f, const QString& key) {
    auto* viewport = new QWidget;
    viewport->setFixedSize(375, 812);
    layout->addWidget(viewport);
    // The view is a plain child of the viewport, outside any layout, so a test can move it as a
    // scroll would. For the same reason its size has to be set by hand, and the caller shows the
    // host once the page is in place.
    auto* view = new ImageWithRetry(f, key, PagePicture::Axis::vertical, 12, *cache, viewport);
    view->resize(375, view->heightForWidth(375));
    return view;
  }

  QTemporaryDir folder;
  sample::SampleService service;
  std::unique_ptr<MyCacheManager> cache;
  QWidget host;
  QVBoxLayout* layout = nullptr;
};

TEST_F(ImageViewTest, AScrambledChapterPageShowsItsPlainPixels) {
  sample::Book book;
  sample::Chapter chapter;
  // The book and chapter are copied out, because they are used after the call that gives access to
  // the catalogue's data has ended.
  service.catalogue().with([&](sample::CatalogueData& d) {
    book = *d.book(sample::ids::kComicBook);
    chapter = *book.chapter("100102");
  });
  ASSERT_EQ(chapter.files[0].encType, 1);
  const auto files = service.media().chapterFiles(book, chapter);
  QImage plain;
  ASSERT_TRUE(plain.loadFromData(QByteArray::fromStdString(files->at(chapter.files[0].fileName))));

  auto* view = online(fileOf(url("files/1001/100102/" + chapter.files[0].fileName), 1, 1, 720, 1080));
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::image; }));
  EXPECT_EQ(view->height(), 563);  // 375 x 1080 / 720 = 562.5
  EXPECT_EQ(view->shownImage().width(), 375);
  // The shown picture is scaled from 720 to 375 wide, so its pixels can't match exactly. A few far
  // ones are let pass, while a page left scrambled would not decode to this picture.
  EXPECT_LT(comic_test::farPixels(view->shownImage(), plain), 10);
}

TEST_F(ImageViewTest, ASocketFailureRetriesOnceThenOffersTheButton) {
  // Shortens the pause on the clock before the automatic retry.
  platform::Clock::setScale(100);
  auto* view = online(fileOf("http://127.0.0.1:1/p.png", 1, 0));
  ASSERT_TRUE(spinUntil([&] { return view->retryCount() == 1; }));
  ASSERT_TRUE(spinUntil([&] { return view->hasRetryButton(); }));
  EXPECT_EQ(view->errorText(), "网络错误12");
  // The retry count is added to the image key, so the new attempt counts as another picture while
  // the cache key stays the same.
  EXPECT_EQ(view->imageKey(), view->cacheKey() + "1");
  view->onRetry();
  EXPECT_EQ(view->face(), Face::progress);
  // The retry by hand makes the count 2 and then offers the button again; it is not followed by
  // another automatic try.
  ASSERT_TRUE(spinUntil([&] { return view->retryCount() == 2 && view->hasRetryButton(); }));
}

TEST_F(ImageViewTest, AStatusFailsAtOnceWithoutAButtonAndABrokenFileOffersARetry) {
  // The flag tells whether a button is offered: not for a missing file, but for one that arrives
  // and can't be shown.
  const std::pair<std::string, bool> cases[] = {
      {"/comic/image/none.png", false}, {"/comic/corrupt/c.png", true}, {"/comic/huge/h.png", true}};
  for (const auto& [path, button] : cases) {
    auto* view = online(fileOf(url(path), 1, 0));
    ASSERT_TRUE(spinUntil([&] { return view->face() == Face::error; })) << path;
    EXPECT_EQ(view->errorText(), "图片加载失败") << path;
    EXPECT_EQ(view->hasRetryButton(), button) << path;
    // Unlike a socket failure, these are not tried again by themselves.
    EXPECT_EQ(view->retryCount(), 0);
    // A file that does not decode is not kept: the next view fetches it again.
    EXPECT_FALSE(cache->store().record(view->cacheKey()).has_value()) << path;
    // The three views share one cache key, as the chapter and sort are the same. A broken file
    // kept in the cache would be served to the next case in place of its own.
    delete view;
  }
}

TEST_F(ImageViewTest, ARetryAfterACorruptAnswerFetchesTheFileAgainAndShowsIt) {
  const std::string path = "/comic/corrupt-once/r.png";
  auto* view = online(fileOf(url(path), 1, 0, 200, 300));
  ASSERT_TRUE(spinUntil([&] { return view->hasRetryButton(); }));
  EXPECT_EQ(view->errorText(), "图片加载失败");
  auto* button = view->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "点击重试");
  // Goes through the real button, so its connection to the retry is covered too.
  button->click();
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::image; }));
  // One request for the corrupt answer and one for the good. The second is only made because the
  // corrupt file was not kept.
  EXPECT_EQ(service.requestsTo(path).size(), 2u);
  EXPECT_EQ(view->retryCount(), 1);
  EXPECT_EQ(view->shownImage().width(), 200);  // the good picture, at its own width (narrower than the list)
  const auto record = cache->store().record(view->cacheKey());
  ASSERT_TRUE(record.has_value());
  QImage stored(cache->store().pathOf(record->relativePath));
  // The cache holds the good file at its full size.
  EXPECT_EQ(stored.size(), QSize(200, 300));
}

TEST_F(ImageViewTest, AnotherWidthGivesANewViewKeyAndTheCachedFile) {
  auto* view = online(fileOf(url("/comic/image/800x1200-1.png"), 3, 0, 800, 1200));
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::image; }));
  EXPECT_EQ(view->shownImage().width(), 375);
  host.resize(500, 812);
  ASSERT_TRUE(spinUntil([&] { return view->shownImage().width() == 500; }));
  // After a change of width the key ends in that width, written with one decimal, so the picture
  // is decoded anew for it.
  EXPECT_EQ(view->imageKey(), view->cacheKey() + "500.0");
  // 500 x 1200 / 800 = 750.
  EXPECT_TRUE(spinUntil([&] { return view->height() == 750; })) << view->height();
  // Both widths were decoded from the one stored file.
  EXPECT_EQ(service.requestsTo("/comic/image/800x1200-1.png").size(), 1u);
}

// An answer that may not be kept (max-age=0) is stale as soon as it comes: while the
// reader stays open, the page shown at another width or built again takes it from
// the cache; the reader opened again asks the server again, with its entity tag.
TEST_F(ImageViewTest, AnAnswerStaleAtOnceIsAskedForOncePerOpening) {
  const std::string path = "/comic/image/800x1200-4.png";
  const ObtainingResourcesResponse file = fileOf(url(path + "?maxAge=0"), 5, 0, 800, 1200);
  // The number returned names this opening and is handed back to endOpening when the reader
  // closes.
  const quint64 opening = cache->beginOpening();
  auto* view = online(file);
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::image; }));
  host.resize(500, 812);
  ASSERT_TRUE(spinUntil([&] { return view->shownImage().width() == 500; }));
  delete view;
  auto* again = online(file);
  ASSERT_TRUE(spinUntil([&] { return again->face() == Face::image; }));
  // Runs what is still queued, so that a second request on its way would show in the count below.
  testing_support::runPendingSteps();
  EXPECT_EQ(service.requestsTo(path).size(), 1u);
  delete again;

  cache->endOpening(opening);
  cache->beginOpening();
  auto* reopened = online(file);
  // The stored file at once, then its revalidation.
  ASSERT_TRUE(spinUntil([&] {
    // The stored picture is shown before the server has answered, so the face alone is not enough:
    // the second request must have been made and its download finished.
    return reopened->face() == Face::image && service.requestsTo(path).size() == 2 && cache->webHelper().running() == 0;
  }));
  testing_support::runPendingSteps();
  const auto sent = service.requestsTo(path);
  EXPECT_FALSE(sent[1].header("If-None-Match").empty());
}

TEST_F(ImageViewTest, ATallStripIsDecodedOnlyInTheBandsOnScreen) {
  auto* view = inViewport(fileOf(url("/comic/image/800x15000-2.png"), 4, 0, 800, 15000), "1001-100102");
  host.show();
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::image; }));
  EXPECT_TRUE(view->isBanded());
  // 375 x 15000 / 800 = 7031.25, of which the viewport shows 812 rows at a time.
  EXPECT_EQ(view->height(), 7031);
  // Settled: every band still wanted has arrived, and nothing more is asked.
  ASSERT_TRUE(
      spinUntil([&] { return view->decodedBandCount() > 0 && view->decodedBandCount() == view->wantedBandCount(); }));
  // What is on screen needs a band or two, not the whole strip.
  EXPECT_LE(view->decodedBandCount(), 2);
}

TEST_F(ImageViewTest, ALongPageThatFailsShowsItsErrorAndRetryWhereItIsSeen) {
  // The list's viewport over the middle of a page of 720 x 50,000 whose file does not decode.
  auto* view = inViewport(fileOf(url("/comic/corrupt/long.png"), 1, 0, 720, 50000), "6002-600201");
  QWidget* viewport = view->parentWidget();
  // 375 x 50000 / 720 = 26041.67, rounded up.
  ASSERT_EQ(view->height(), 26042);
  // The viewport now shows the rows from 9000 to 9812. The middle of the page lies near 13021, so
  // an error centred on the whole page would be out of sight.
  view->move(0, -9000);
  host.show();
  ASSERT_TRUE(spinUntil([&] { return view->face() == Face::error && view->hasRetryButton(); }));
  auto* button = view->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "点击重试");
  const auto seen = [&](const char* where) {
    // The button's place in the viewport's own coordinates, so it has to lie wholly within the 812
    // rows seen.
    const QRect place(button->mapTo(viewport, QPoint(0, 0)), button->size());
    EXPECT_TRUE(button->isVisible()) << where;
    EXPECT_TRUE(viewport->rect().contains(place)) << where << ": the button lies at " << place.y();
    // The broken picture and its text are drawn in the viewport, not on the white far off.
    QImage shown(viewport->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    // Draws the children without the viewport's own background, so the ink counted on the white
    // comes from the page.
    viewport->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        ink += comic_test::colourDistance(shown.pixelColor(x, y), Qt::white) > 200;
    EXPECT_GT(ink, 100) << where;
  };
  seen("where it failed");
  // Scrolled on, as the list moves the page: the face goes with what is seen.
  view->move(0, -20000);
  seen("scrolled on");
}

TEST(LocalImageTest, ADownloadedScrambledPageIsUndoneInMemoryOnlyAndStaysInItsFolder) {
  QTemporaryDir dir;
  const QByteArray plain = QByteArray::fromStdString(sample::comicTestImage("200x300-8.png"));
  QByteArray scrambled = plain;
  TransportUnscrambler::applyWhole(scrambled);
  QDir().mkpath(dir.path() + "/comic/1001/100102");
  const QString inside = dir.path() + "/comic/1001/100102/p01.png";
  QFile f(inside);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(scrambled);
  f.close();
  const QString outsideFolder = dir.path() + "/comic/1001/100101";
  // This folder has to exist for the path through "100101/.." to lead to the real file. The error
  // below then comes from the file lying outside the allowed folder and not from its being
  // missing.
  QDir().mkpath(outsideFolder);

  QWidget host;
  host.resize(375, 812);
  auto* layout = new QVBoxLayout(&host);
  auto* good =
      new LocalImage(fileOf(inside, 1, 1, 200, 300), PagePicture::Axis::vertical, dir.path() + "/comic/1001/100102");
  auto* escaped =
      new LocalImage(fileOf(outsideFolder + "/../100102/p01.png", 1, 1), PagePicture::Axis::vertical, outsideFolder);
  layout->addWidget(good);
  layout->addWidget(escaped);
  host.show();
  ASSERT_TRUE(spinUntil([&] { return good->face() == Face::image && escaped->face() == Face::error; }));
  QImage expected;
  ASSERT_TRUE(expected.loadFromData(plain));
  const QImage shown = good->shownImage();
  // The shown row 5 is turned back into a row of the 200 wide picture: shown at 200 it stays 5,
  // and at 400 it would be 5 x 200 / 400 = 2.
  EXPECT_EQ(shown.pixel(shown.width() / 2, 5), expected.pixel(100, 5 * 200 / shown.width()));
  QFile again(inside);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  // The file on disk is still scrambled, so the page can be opened again and undone in the same
  // way.
  EXPECT_EQ(again.readAll(), scrambled);
}

}  // namespace
