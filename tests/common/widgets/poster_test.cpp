// The share poster: its texts and file name, the card as drawn, and the whole
// share from the pop to the poster taken down again, through a recording sharer.

#include "common/widgets/poster.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "common/utils/tools/overlay_manager.h"
#include "common/values/domain_config.h"
#include "common/widgets/network_image_loader.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/qr_code.h"
#include "platform/snack_bar.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/fake_share.h"
#include "support/page_window.h"
#include "support/rendering.h"
#include "support/warning_catcher.h"

using platform::Clock;
using testing_support::spinUntil;

namespace {

// Ends in a slash, which the expected QR texts continue directly with "detailspage".
const QString kWeb = QStringLiteral("https://web.example/");

QString imagesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/images");
}

// Data that cannot be decoded gives a null image, whose size then fails the size checks in the
// tests.
QImage decoded(const QByteArray& png) {
  QImage image;
  image.loadFromData(png, "PNG");
  return image;
}

// A file that cannot be opened gives a null image too, so a poster that was not saved shows up as
// a wrong size or colour.
QImage readPng(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? decoded(file.readAll()) : QImage();
}

// A picture of one colour written where a local book keeps its cover.
QString localCover(QColor colour) {
  QImage image(90, 120, QImage::Format_RGB32);
  image.fill(colour);
  // The colour is part of the name, so covers of different colours have different paths:
  // QColor(200, 40, 40) is written to poster-cover-c82828.png.
  const QString path = QDir::tempPath() + QStringLiteral("/poster-cover-%1.png").arg(colour.name().mid(1));
  image.save(path);
  return path;
}

// The tolerance bounds the sum over the three channels: 24 allows 8 on each, or 24 on one alone.
// Alpha is not compared.
bool near(QColor a, QColor b, int tolerance = 24) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(PosterTexts, TheQrCodeLeadsToTheBooksWebPageWithTheIdAsOneQueryValue) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("12"), QStringLiteral("https://web.example/detailspage?id=12")},
      {QStringLiteral("book_7-a.b~c"), QStringLiteral("https://web.example/detailspage?id=book_7-a.b~c")},
      {QString(), QStringLiteral("https://web.example/detailspage?id=")},
      // Hostile ids stay inside the one value.
      {QStringLiteral("1&next=https://evil.example/"),
       QStringLiteral("https://web.example/detailspage?id=1%26next%3Dhttps%3A%2F%2Fevil.example%2F")},
      {QStringLiteral("1#top"), QStringLiteral("https://web.example/detailspage?id=1%23top")},
      {QStringLiteral("漫画 1"), QStringLiteral("https://web.example/detailspage?id=%E6%BC%AB%E7%94%BB%201")},
  };
  // Unencoded, an "&" would start a second parameter and a "#" would end the query, so the code
  // would open a different book. Letters, digits and "-", ".", "_", "~" pass unchanged, and a
  // space becomes %20, not a plus.
  for (const auto& [id, text] : cases) EXPECT_EQ(Poster::qrText(kWeb, id), text) << id.toStdString();
}

TEST(PosterTexts, TheFileIsTheIdFollowedByPngOnlyForAnIdThatCanNameAFile) {
  // nullopt means that there is no name to save under. Ids with a slash, a backslash or a colon,
  // the id ".." and the empty id give it, as joined to a folder they would not name a file inside
  // it.
  const std::pair<QString, std::optional<QString>> cases[] = {
      {QStringLiteral("12"), QStringLiteral("12.png")},
      {QStringLiteral("a1b2"), QStringLiteral("a1b2.png")},
      {QStringLiteral("../12"), std::nullopt},
      {QStringLiteral(".."), std::nullopt},
      {QStringLiteral("a/b"), std::nullopt},
      {QStringLiteral("a\\b"), std::nullopt},
      {QStringLiteral("/etc/x"), std::nullopt},
      {QStringLiteral("C:x"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(Poster::fileName(id), name) << id.toStdString();
}

TEST(PosterLayoutTest, FitsTheTextsInTheirLinesAndEveryPartOnTheCard) {
  const QSizeF logo(120, 120);
  const QString longTitle = QStringLiteral("一本名字很长很长很长很长很长很长的书");
  const QString longDesc = QString(QStringLiteral("很长的简介。")).repeated(40);
  struct Case {
    QString title, desc;
    bool titleCut;
    qsizetype descLines;
    bool descCut;
  };
  const Case cases[] = {
      {QStringLiteral("短"), QStringLiteral("一行简介"), false, 1, false},
      {longTitle, longDesc, true, 2, true},
      {QStringLiteral("短"), QString(), false, 1, false},  // an empty description still takes its line
  };
  // The reference for a one-line description. The empty description has to put the divider at the
  // same height, which shows that its line is still reserved.
  const PosterLayout oneLine = PosterLayout::compute(QStringLiteral("短"), QStringLiteral("一行"), logo);
  for (const Case& c : cases) {
    const PosterLayout l = PosterLayout::compute(c.title, c.desc, logo);
    SCOPED_TRACE(c.title.toStdString() + " / " + c.desc.left(10).toStdString());
    EXPECT_EQ(l.cover, QRectF(0, 0, 300, 300));
    // 0x2026 is the ellipsis, the sign that a text was cut to fit.
    EXPECT_EQ(l.shownTitle.endsWith(QChar(0x2026)), c.titleCut) << l.shownTitle.toStdString();
    // 280 is the card's 300 less a margin of 10 on both sides.
    EXPECT_LE(QFontMetricsF(PosterLayout::titleFont()).horizontalAdvance(l.shownTitle), 280.0);
    // Asserted, not just expected, because back() on an empty list below would be undefined.
    ASSERT_EQ(l.shownDesc.size(), c.descLines);
    EXPECT_EQ(l.shownDesc.back().endsWith(QChar(0x2026)), c.descCut) << l.shownDesc.back().toStdString();
    for (const QString& line : l.shownDesc)
      EXPECT_LE(QFontMetricsF(PosterLayout::descFont()).horizontalAdvance(line), 280.0);
    if (c.descLines == 1) {
      EXPECT_EQ(l.dividerY, oneLine.dividerY);
    }
    // Everything inside the margins, the logo 60 wide at the right, the caption between QR and logo.
    const QRectF inner(10, 0, 280, 470);
    // The card is 480 high and `inner` ends at 470, so the bottom margin of 10 is checked along
    // with those at the sides.
    for (const QRectF& part : {l.title, l.desc, l.qr, l.caption, l.logo}) EXPECT_TRUE(inner.contains(part)) << part.y();
    EXPECT_EQ(l.logo.width(), 60);
    // QRectF::right() is x + width, without the one less that QRect gives, so a logo 60 wide runs
    // from 230 to 290 and touches the margin exactly.
    EXPECT_EQ(l.logo.right(), 290);
    EXPECT_GT(l.qr.width(), 50);
    EXPECT_GE(l.caption.left(), l.qr.right());
    EXPECT_LE(l.caption.right(), l.logo.left());
  }
}

// The rows of dark ink in `image` between `top` and `bottom` (excluded): the first and the last.
std::pair<int, int> darkRows(const QImage& image, int top, int bottom) {
  // Both stay -1 when no dark pixel is found, which callers must rule out before they subtract.
  int first = -1, last = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = PosterLayout::kMargin; x < PosterLayout::kWidth - PosterLayout::kMargin; ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        // Rows are scanned downwards, so `first` is set once, while `last` moves on with each dark
        // pixel and ends at the lowest row.
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

// A title of Latin and Chinese ("山行记_0") is drawn from the taller CJK face: its box is
// as high as that line, so neither the tops of its characters nor the underscore in
// its descent are clipped.
TEST(PosterCardTest, ATitleOfLatinAndChineseIsDrawnWhole) {
  // Set before the card is made, as the card's QR text starts with the web root.
  DomainConfig::resetDomains(QStringLiteral("https://api.example/"), kWeb, QStringLiteral("https://static.example/"));
  const QString title = QStringLiteral("山行记_0");
  PosterCard card(QStringLiteral("12"), localCover(QColor(200, 40, 40)), QString(), title);
  // At ratio 1 a pixel is one layout unit, so the layout's positions can be used as rows of the
  // picture.
  const std::optional<QByteArray> png = card.toPng(1);
  ASSERT_TRUE(png);
  const QImage shown = decoded(*png).convertToFormat(QImage::Format_ARGB32);
  const PosterLayout layout = PosterLayout::compute(title, QString(), QSizeF(120, 120));
  // The band runs from under the cover to just above the divider. The description is empty and
  // adds no ink, so the dark rows found here are the title's.
  const auto [shownTop, shownBottom] = darkRows(shown, int(layout.cover.bottom()), int(layout.dividerY) - 1);

  // The reference: the same text, font and colour in a box 120 high with 40 free above and below,
  // ample room for the whole line.
  QImage unclipped(PosterLayout::kWidth, 200, QImage::Format_ARGB32);
  unclipped.fill(Qt::white);
  {
    QPainter painter(&unclipped);
    painter.setFont(PosterLayout::titleFont());
    painter.setPen(QColor(0x21, 0x21, 0x21));
    painter.drawText(QRectF(PosterLayout::kMargin, 40, 280, 120), Qt::AlignLeft | Qt::AlignVCenter, title);
  }
  const auto [wholeTop, wholeBottom] = darkRows(unclipped, 0, unclipped.height());
  // Without these two checks, a title missing from both pictures would give -1 twice, equal
  // heights of 0, and a pass.
  ASSERT_GE(shownTop, 0) << "the title is drawn";
  ASSERT_GE(wholeTop, 0);
  // Heights are compared, not positions, because the two titles are drawn at different places.
  EXPECT_EQ(shownBottom - shownTop, wholeBottom - wholeTop) << "the title is clipped";
}

TEST(PosterCardTest, RendersTheSamePictureEachTimeWithoutWarnings) {
  DomainConfig::resetDomains(QStringLiteral("https://api.example/"), kWeb, QStringLiteral("https://static.example/"));
  // Created before the card, so that warnings from its construction count as well as those from
  // drawing.
  testing_support::WarningCatcher warnings;
  PosterCard card(QStringLiteral("12"), localCover(QColor(200, 40, 40)), QStringLiteral("一段简介"),
                  QStringLiteral("书名"));
  EXPECT_EQ(card.size(), QSize(300, 480));
  EXPECT_EQ(card.qrText(), QStringLiteral("https://web.example/detailspage?id=12"));
  // Checked straight after construction with no event loop run between: a local cover has to be
  // there at once.
  ASSERT_TRUE(card.hasCover());

  const std::optional<QByteArray> first = card.toPng(1);
  const std::optional<QByteArray> second = card.toPng(1);
  ASSERT_TRUE(first && second);
  const QImage a = decoded(*first), b = decoded(*second);
  ASSERT_EQ(a.size(), QSize(300, 480));
  EXPECT_LT(testing_support::pixelDifference(a, b), 0.001);
  EXPECT_EQ(decoded(*card.toPng(2)).size(), QSize(600, 960)) << "rendered at the screen's pixel ratio";

  // The corner pixel lies outside the rounded outline, so it must stay fully transparent rather
  // than white.
  EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0) << "rounded corners stay clear";
  EXPECT_TRUE(near(a.pixelColor(150, 150), QColor(200, 40, 40))) << "the cover fills its part";
  // Row 478 is below the contents, which end at 470, so just the card's own white can be here.
  EXPECT_EQ(a.pixelColor(150, 478), QColor(Qt::white));

  // The QR drawn is the code of the card's text: each module's centre has its colour.
  const auto code = platform::QrCode::encode(card.qrText().toUtf8());
  ASSERT_TRUE(code);
  // The QR's box has a border of 4 units on each side; the modules share what is left of its
  // width.
  const QRectF modules = card.layout().qr.adjusted(4, 4, -4, -4);
  const double step = modules.width() / code->size();
  for (int y = 0; y < code->size(); ++y) {
    for (int x = 0; x < code->size(); ++x) {
      // The half puts the sample in the middle of a module, away from blended edges: with a step
      // of 2, module 3 is read 7 units from the left.
      const QPointF centre = modules.topLeft() + QPointF((x + 0.5) * step, (y + 0.5) * step);
      const QColor pixel = a.pixelColor(centre.toPoint());
      ASSERT_TRUE(near(pixel, code->isDark(x, y) ? QColor(Qt::black) : QColor(Qt::white)))
          << "module " << x << "," << y;
    }
  }
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

// A window with a page under a root navigator, the web root set, time sped up and a recording sharer.
class PosterShare : public ::testing::Test, protected testing_support::PageWindow {
 protected:
  void SetUp() override {
    Clock::setScale(10);
    DomainConfig::resetDomains(QStringLiteral("https://api.example/"), kWeb, QStringLiteral("https://static.example/"));
    platform::Navigator::setRoot(navigator);
    window.show();
    // A fatal failure here makes GoogleTest skip the test's body, though TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // A test that stopped early may leave its poster up, and the next test's pop would then do
    // nothing.
    OverlayManager::removeOverlay(OverlayKey::share);
    // Carries out pending deleteLater() calls now, while the window and its navigator still exist,
    // instead of waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Navigator::setRoot(nullptr);
  }

  // Searches the widget tree, so a poster that was taken down but not yet deleted is still found.
  // Flush the deferred deletes before looking for a new one.
  Poster* shown() const { return window.findChild<Poster*>(); }
  // Waits for the overlay's entry to go, not for the widget: the Poster object may live on until
  // its deferred delete. The result is false if the wait gives up.
  bool posterGone() {
    return spinUntil([] { return !OverlayManager::hasOverlay(OverlayKey::share); });
  }
  // Empty when no snack bar is up, so a missing tip fails the comparison instead of crashing the
  // test.
  QString tipTitle() const {
    platform::SnackBar* bar = platform::SnackBar::current(&window);
    return bar ? bar->titleLabel()->text() : QString();
  }

  // Takes the place of the real sharer for the fixture's lifetime. It records the paths and times
  // of shares, and `failuresLeft` tells it how many of the coming ones to fail.
  testing_support::ScopedFakeShare share;
};

TEST_F(PosterShare, SavesTheRenderedCardSharesItAndTakesThePosterDown) {
  Clock::setScale(1);  // the poster must still be up for the checks made while it waits
  // Taken before the pop, so the span up to the share includes the whole wait for the cover.
  const qint64 start = Clock::monotonicMs();
  Poster::pop(QStringLiteral("12"), localCover(QColor(40, 40, 200)), QStringLiteral("简介"), QStringLiteral("书名"));
  // A QPointer becomes null when the poster is deleted, which lets the check after the share
  // accept a poster either deleted or hidden.
  QPointer<Poster> poster = shown();
  ASSERT_TRUE(poster);
  EXPECT_TRUE(OverlayManager::isShown(OverlayKey::share));
  EXPECT_TRUE(spinUntil([&] { return poster->card()->isVisible(); }));
  // Converted to QRectF first, since QRect::center() rounds to whole pixels. The limit of 1 leaves
  // room for a card placed at integer positions.
  const QPointF offCentre = QRectF(poster->card()->geometry()).center() - QRectF(window.rect()).center();
  EXPECT_LE(offCentre.manhattanLength(), 1.0);

  // The veil takes the pointer: the page beneath gets no click while the poster shows.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(pageClicks, 0);

  // Another request meanwhile, for any book, does nothing.
  Poster::pop(QStringLiteral("13"), QString(), QString(), QStringLiteral("另一本"));
  EXPECT_EQ(shown(), poster.data());

  ASSERT_TRUE(spinUntil([&] { return !share->shared.isEmpty(); }));
  EXPECT_GE(share->sharedAtMs.front() - start, Poster::kCoverWaitMs) << "the cover is given its time first";
  const QString path = imagesFolder() + QStringLiteral("/12.png");
  // A single entry also shows that the second request, for book 13, shared nothing.
  EXPECT_EQ(share->shared, QStringList{path});
  const QImage saved = readPng(path);
  ASSERT_EQ(saved.size(), QSize(300, 480) * window.devicePixelRatioF());
  // At a pixel ratio of 2 this pixel is the logical point (75, 75), still well inside the 300x300
  // cover.
  EXPECT_TRUE(near(saved.pixelColor(150, 150), QColor(40, 40, 200)));

  ASSERT_TRUE(posterGone());
  EXPECT_TRUE(poster.isNull() || !poster->isVisible());
  EXPECT_EQ(tipTitle(), QStringLiteral("海报已复制到剪贴板"));
  EXPECT_TRUE(platform::SnackBar::current(&window)->messageLabel()->text().contains(QDir::toNativeSeparators(path)));
  EXPECT_FALSE(QFileInfo::exists(imagesFolder() + QStringLiteral("/13.png")));

  // The page is usable again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 400));
  // Exactly one: the earlier click on the veil was dropped, not held back and delivered later.
  EXPECT_EQ(pageClicks, 1);
}

TEST_F(PosterShare, SharingABookAgainReplacesItsFile) {
  const QString path = imagesFolder() + QStringLiteral("/12.png");
  QByteArray files[2];
  const QColor covers[2] = {QColor(200, 40, 40), QColor(40, 160, 40)};
  for (int i = 0; i < 2; ++i) {
    Poster::pop(QStringLiteral("12"), localCover(covers[i]), QString(), QStringLiteral("书名"));
    // The record is not cleared between the rounds, so it grows to 1 and then 2.
    ASSERT_TRUE(spinUntil([&] { return share->shared.size() == i + 1; }));
    // The next pop must wait for this, as it would be ignored while a poster is up.
    ASSERT_TRUE(posterGone());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    files[i] = file.readAll();
    EXPECT_TRUE(near(decoded(files[i]).pixelColor(150, 150), covers[i])) << i;
  }
  EXPECT_EQ(share->shared, QStringList({path, path}));
  EXPECT_NE(files[0], files[1]);
  // A single file in the folder shows that the second share wrote over the first and left no
  // numbered or temporary copy beside it.
  EXPECT_EQ(QDir(imagesFolder()).entryList(QDir::Files), QStringList{QStringLiteral("12.png")});
}

TEST_F(PosterShare, AFailureIsTriedOnceMoreThenReportedAndThePosterNeverStays) {
  struct Case {
    const char* bookId;
    int failures;  // of the sharer
    qsizetype shares;
    const char* tip;
    bool saved;
  };
  // With one failure the second try succeeds, with two both fail, and either way the sharer is
  // called twice: there is no third try. Ids without a file name never reach it, so they count 0
  // shares.
  const Case cases[] = {
      {"12", 1, 2, "海报已复制到剪贴板", true},  // the second try succeeds
      {"12", 2, 2, "分享失败", true},            // the saved file stays
      {"../12", 0, 0, "分享失败", false},        // an id that cannot name a file saves nothing
      {"a/b", 0, 0, "分享失败", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookId);
    // Each case in a window of its own, so that its tip is the one on screen.
    QWidget stage;
    stage.resize(375, 812);
    auto* root = new platform::Navigator(&stage);
    root->setGeometry(stage.rect());
    platform::Navigator::setRoot(root);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    // Removes the 12.png of an earlier case, which would otherwise make `saved` look true here.
    QDir(imagesFolder()).removeRecursively();
    share->shared.clear();
    share->failuresLeft = c.failures;

    Poster::pop(QString::fromUtf8(c.bookId), QString(), QString(), QStringLiteral("书名"));
    // Shows that a poster did open; without it the wait below would pass at once for a pop that
    // did nothing.
    ASSERT_TRUE(OverlayManager::hasOverlay(OverlayKey::share));
    ASSERT_TRUE(posterGone());
    EXPECT_EQ(share->shared.size(), c.shares);
    platform::SnackBar* bar = platform::SnackBar::current(&stage);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), QString::fromUtf8(c.tip));
    if (QString::fromUtf8(c.tip) == QStringLiteral("分享失败")) {
      EXPECT_EQ(bar->messageLabel()->text(), QStringLiteral("请稍后请重试"));
    }
    EXPECT_EQ(QFileInfo::exists(imagesFolder() + QStringLiteral("/12.png")), c.saved);
    // Where "../12" would land if it were joined to the images folder as it stands.
    EXPECT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                                   QStringLiteral("/12.png")));
    // Deletes the poster while its window still exists, before `stage` goes out of scope at the
    // end of the round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PosterShare, ANetworkCoverIsDrawnWhenItCameInTimeElseItsPlaceholder) {
  sample::SampleService service;
  QImage red(64, 64, QImage::Format_RGB32);
  red.fill(QColor(200, 40, 40));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  // The wildcard covers slow.png as well, so the fault set below is all that separates the two
  // covers. The handler refers to `png` itself, which is filled before the service starts and not
  // changed afterwards.
  service.onStatic("GET", "/pictures/*", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(png.toStdString(), "image/png");
  });
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  const QString root = QString::fromStdString(service.root("static"));
  // The stalled answer does not come within the cover's waiting time, so the poster has to go
  // ahead without it.
  service.setFault("static", "/pictures/slow.png", {sample::FaultKind::Stall, 0});
  // The fast cover is fetched before the poster asks, as the details page has shown it.
  ASSERT_TRUE(testing_support::await(NetworkImageLoader::instance().load(root + QStringLiteral("pictures/red.png"))));

  const std::pair<QString, bool> cases[] = {{QStringLiteral("red.png"), true}, {QStringLiteral("slow.png"), false}};
  for (const auto& [name, drawn] : cases) {
    SCOPED_TRACE(name.toStdString());
    // front() below must be this round's file, not that of the round before.
    share->shared.clear();
    Poster::pop(QStringLiteral("12"), root + QStringLiteral("pictures/") + name, QString(), QStringLiteral("书名"));
    ASSERT_TRUE(shown());
    // Read right after the pop: the cover fetched beforehand is there at once, while the slow one
    // is still missing.
    EXPECT_EQ(shown()->card()->hasCover(), drawn);
    ASSERT_TRUE(spinUntil([&] { return !share->shared.isEmpty(); }));
    const QColor centre = readPng(share->shared.front()).pixelColor(150, 150);
    // The placeholder is white at the centre of the cover's part, so this pixel tells the two
    // outcomes apart.
    EXPECT_TRUE(near(centre, drawn ? QColor(200, 40, 40) : QColor(Qt::white))) << centre.name().toStdString();
    ASSERT_TRUE(posterGone());
    // Without this, shown() in the next round could return the old poster, with its red cover.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The stalled fetch outlives its poster; it ends with the service (or its time-out).
  service.stop();
  // The loader is shared by the whole process, so the test waits until no fetch is left that could
  // run on into later tests.
  EXPECT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
}

}  // namespace
