// The folding text, the horizontal scroll listener and the web fallback page.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "common/widgets/expandable_text.h"
#include "common/widgets/pixel_buffers.h"
#include "common/widgets/scroll_horizontal_listener.h"
#include "common/widgets/web_view_fallback_view.h"
#include "platform/clock.h"
#include "platform/scroll_notification.h"
#include "platform/scroll_view.h"
#include "support/async.h"
#include "support/fake_url_opener.h"
#include "support/pointer_input.h"
#include "support/rendering.h"
#include "support/warning_catcher.h"

using testing_support::spinUntil;

namespace {

// Paints on white because hasInk tells drawn from undrawn by lightness. White has lightness 255,
// above its limit of 200, so bare ground never counts.
QImage renderSmallView(QWidget* w) { return testing_support::renderView(w, 2, Qt::white); }

// Scans row by row and stops at the first pixel darker than lightness 200 on the 0 to 255 scale.
// An image without pixels gives false, and so does one that holds only pale colours.
bool hasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).lightness() < 200) return true;
    }
  }
  return false;
}

// A design-size window the views are shown in.
struct Window {
  // The window is shown before a test adds its views, and Qt keeps a child added to a visible
  // parent hidden until its own show(). That is why the tests call show() on their views. The
  // widget owns them, so views made with new are deleted with the Window.
  Window() {
    widget.resize(375, 812);
    widget.show();
  }
  QWidget widget;
};

// Takes the point in the widget's own coordinates, maps it to the top-level window and sends both
// events there. Press and release share one position, with timestamps 1000 and 1050.
void click(QWidget* w, QPoint at) {
  quint64 t = 1000;
  testing_support::mouse(w->window(), QEvent::MouseButtonPress, w->mapTo(w->window(), at), t);
  testing_support::mouse(w->window(), QEvent::MouseButtonRelease, w->mapTo(w->window(), at), t + 50);
}

}  // namespace

// --- folding text -------------------------------------------------------------------------

TEST(ExpandableText, CutsSixCharactersBeforeTheEndOfTheLinesAndNeverBeforeTheStart) {
  // 26 letters, so the row with 400 counts from 26: six back is 20.
  const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  // QString counts UTF-16 units, so the emoji fills indexes 3 and 4. From 10, five back is 5 and
  // the next boundary is 3. From 9, five back is 4, between the two halves, and the expected 2
  // keeps just "ab".
  const QString emoji = QStringLiteral("abc") + QString::fromUtf8("\U0001F600") + QStringLiteral("defghijkl");
  const struct {
    QString text;
    int lastLineEnd;
    int expected;
  } cases[] = {
      {plain, 20, 14},   // the lines shown but their last six characters
      {plain, 7, 1},     // just enough to keep one
      {plain, 6, 0},     // five back is 1, one more boundary is 0
      {plain, 5, 0},     // five back would be 0
      {plain, 2, 0},     // a first line of two characters ("ab\ncd\nef"): no negative index
      {plain, 0, 0},     //
      {plain, 400, 20},  // past the end counts from the end
      {emoji, 10, 3},    // one more boundary steps over the whole pair
      {emoji, 9, 2},     // five back lands inside the pair: never split it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandableText::collapsedLength(c.text, c.lastLineEnd), c.expected)
        << c.text.toStdString() << " @" << c.lastLineEnd;
  }
}

// Walks one widget through folded, opened and folded again. Each step uses the layout left by the
// one before, so the order of taps and resizes matters.
TEST(ExpandableText, FoldsLongTextsAndSwitchesByItsLink) {
  Window window;
  testing_support::WarningCatcher warnings;
  QFont font;
  font.setPixelSize(14);
  // Ten characters repeated 20 times make 200. With glyphs about 14 wide, some 21 fit in 300, so
  // the text needs far more than two lines.
  const QString longText = QString(QStringLiteral("这是一本很好看的书。")).repeated(20);
  auto* text = new ExpandableText(longText, 2, font, &window.widget);
  // The height follows from the width, so it is asked for first. The taps below need the widget to
  // cover its text.
  text->setGeometry(0, 0, 300, text->heightForWidth(300));
  text->show();

  ASSERT_TRUE(text->overflows());
  EXPECT_FALSE(text->isExpanded());
  EXPECT_TRUE(text->shownText().endsWith(QStringLiteral("...查看全部")));
  const int foldedHeight = text->heightForWidth(300);
  // Cuts the seven characters of the link with its dots off the end. What remains must be an
  // unchanged beginning of the long text.
  const QString kept = text->shownText().chopped(QStringLiteral("...查看全部").size());
  EXPECT_TRUE(longText.startsWith(kept));
  // The fold fills both lines: more than one line of the text stays in front of the link.
  const int perLine = int(300 / QFontMetricsF(font).horizontalAdvance(QStringLiteral("这"))) - 1;
  // The bar is measured from the font, as glyph width depends on the font in use. With an advance
  // of 14, 300 / 14 is 21.4, cut to 21, less one is 20.
  EXPECT_GT(kept.size(), perLine);
  // A second widget holding only the kept part must be as tall as the folded one, so the link sits
  // on the last kept line and adds none.
  EXPECT_EQ(foldedHeight, ExpandableText(kept, 2, font).heightForWidth(300));

  // A tap beside the link does nothing; on it, the text opens.
  click(text, QPoint(2, 2));
  EXPECT_FALSE(text->isExpanded());
  // constLast() on an empty list is undefined, so the test must stop here if there is no link.
  ASSERT_FALSE(text->linkRects().isEmpty());
  click(text, text->linkRects().constLast().center().toPoint());
  EXPECT_TRUE(text->isExpanded());
  EXPECT_EQ(text->shownText(), longText + QStringLiteral("收起"));
  EXPECT_GT(text->heightForWidth(300), foldedHeight);

  // The opened text ends further down. At the old folded height its link would lie below the
  // widget's bottom edge, so the widget grows first and linkRects() is read again for the new
  // place.
  text->resize(300, text->heightForWidth(300));
  click(text, text->linkRects().constLast().center().toPoint());
  EXPECT_FALSE(text->isExpanded());
  EXPECT_TRUE(hasInk(renderSmallView(text)));
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

TEST(ExpandableText, TextsThatFitShowNoLinkAndShortLinesFoldWithoutFailing) {
  Window window;
  QFont font;
  font.setPixelSize(14);
  // The limit counts lines, whether they come from wrapping or from "\n". In the last row the text
  // is only five units long, so six back from any line end is below 0 and the link stands alone.
  const struct {
    QString text;
    bool overflows;
    QString shown;
  } cases[] = {
      {QStringLiteral("第一行\n第二行"), false, QStringLiteral("第一行\n第二行")},  // exactly two lines
      {QStringLiteral("短"), false, QStringLiteral("短")},
      {QString(), false, QString()},
      {QStringLiteral("a\nb\nc"), true, QStringLiteral("...查看全部")},  // the second line starts at 2
  };
  for (const auto& c : cases) {
    // Lives on the stack although it has a parent. It is destroyed at the end of each pass and
    // takes itself off the window, which therefore does not delete it again.
    ExpandableText text(c.text, 2, font, &window.widget);
    text.resize(300, 60);
    EXPECT_EQ(text.overflows(), c.overflows) << c.text.toStdString();
    EXPECT_EQ(text.shownText(), c.shown) << c.text.toStdString();
    EXPECT_EQ(text.linkRects().isEmpty(), !c.overflows);
  }
}

// --- horizontal scroll start and end ----------------------------------------------------------------

TEST(ScrollHorizontalListener, CallsStartWhileIdleAndEndAfterAStart) {
  using Kind = platform::ScrollNotification::Kind;
  using Call = ScrollHorizontalListener::Call;
  // Defaults to a horizontal scroll at depth 0, so a row spells out only what departs from that.
  const auto n = [](Kind kind, Qt::Orientation axis = Qt::Horizontal, int depth = 0) {
    platform::ScrollNotification note;
    note.kind = kind;
    note.metrics.axis = axis;
    note.depth = depth;
    return note;
  };
  const struct {
    const char* what;
    std::vector<platform::ScrollNotification> notes;
    std::vector<Call> calls;
  } cases[] = {
      {"start, updates, end", {n(Kind::start), n(Kind::update), n(Kind::end)}, {Call::start, Call::none, Call::end}},
      {"a start before the end", {n(Kind::start), n(Kind::start), n(Kind::end)}, {Call::start, Call::none, Call::end}},
      {"an end while idle", {n(Kind::end), n(Kind::start)}, {Call::none, Call::start}},
      {"vertical scrolls", {n(Kind::start, Qt::Vertical), n(Kind::end, Qt::Vertical)}, {Call::none, Call::none}},
      {"nested lists", {n(Kind::start, Qt::Horizontal, 1), n(Kind::end, Qt::Horizontal, 1)}, {Call::none, Call::none}},
      {"other kinds",
       {n(Kind::start), n(Kind::overscroll), n(Kind::userScroll), n(Kind::end)},
       {Call::start, Call::none, Call::none, Call::end}},
  };
  for (const auto& c : cases) {
    // The flag carries the state from one notification to the next. After the first start it is no
    // longer idle, which is why a second start gives none and the following end still gives end.
    bool idle = true;
    std::vector<Call> calls;
    for (const auto& note : c.notes) calls.push_back(ScrollHorizontalListener::onNotification(idle, note));
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

// Runs the rule on a real list: the strip is 2000 wide in a view of 375, which leaves 1625 to
// scroll.
TEST(ScrollHorizontalListener, HearsADraggedListAndStopsItsNotifications) {
  Window window;
  auto* list = new platform::SingleChildScrollView(Qt::Horizontal);
  auto* strip = new QWidget;
  strip->setFixedSize(2000, 80);
  list->setChild(strip);
  int starts = 0, ends = 0, heardAbove = 0;
  auto* listener = new ScrollHorizontalListener(
      list, [&] { ++starts; }, [&] { ++ends; }, &window.widget);
  // Listens on the parent of the listener, so it counts whatever gets past it. The count must stay
  // 0.
  platform::ScrollNotifications::listen(&window.widget, [&](const platform::ScrollNotification&) {
    ++heardAbove;
    return false;
  });
  listener->setGeometry(0, 100, 375, 80);
  listener->show();

  quint64 t = 1000;
  // Drags 240 to the left at y 140, the middle of the listener's band from 100 to 180.
  testing_support::drag(&window.widget, QPoint(300, 140), QPoint(60, 140), 12, 16, t);
  // The scroll may end some time after the release, so the test waits for the end before it counts
  // the starts.
  ASSERT_TRUE(spinUntil([&] { return ends == 1; }));
  EXPECT_EQ(starts, 1);
  EXPECT_GT(list->pixels(), 0);
  EXPECT_EQ(heardAbove, 0);
}

// --- the page in place of a web view ------------------------------------------------------------------

TEST(WebViewFallbackView, OpensOnlyBrowsableAddressesInTheBrowser) {
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://pay.example.com/checkout?id=7", true},
      {"http://127.0.0.1:8080/detailspage?id=1001", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"not an address", false},
      {"javascript:alert(1)", false},  // from the server: never anything but the web
      {"file:///etc/passwd", false},
      {"https://", false},
      {"http://exa mple.com/", false},
  };
  for (const auto& c : cases) {
    Window window;
    testing_support::ScopedFakeUrlOpener opener;
    auto* view = new WebViewFallbackView(QString::fromUtf8(c.address), QStringLiteral("当前平台暂不支持内嵌网页"),
                                         &window.widget);
    view->setGeometry(window.widget.rect());
    view->show();
    // The button is there for refused addresses too. The choice between opening and ignoring is
    // made on the click.
    ASSERT_NE(view->openButton(), nullptr) << c.address;
    view->openButton()->click();
    EXPECT_EQ(opener->opened.size(), c.opens ? 1 : 0) << c.address;
    // EXPECT_EQ does not stop the test, so first() needs its own guard against an empty list.
    if (c.opens && !opener->opened.isEmpty()) {
      // QUrl lower-cases scheme and host while parsing, so the address in capitals compares equal
      // whichever case was passed on.
      EXPECT_EQ(opener->opened.first(), QUrl(QString::fromUtf8(c.address)));
    }
  }
}

TEST(WebViewFallbackView, RendersCentredAndWithoutAButtonForNoAddress) {
  Window window;
  testing_support::WarningCatcher warnings;
  auto* view = new WebViewFallbackView(QString(), QStringLiteral("当前平台暂不支持内嵌网页"), &window.widget);
  view->setGeometry(window.widget.rect());
  view->show();
  EXPECT_EQ(view->openButton(), nullptr);
  EXPECT_TRUE(view->findChildren<QPushButton*>().isEmpty());
  const auto labels = view->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  for (const QLabel* label : labels) {
    // 375 / 2 is 187 in whole numbers, so a centre from 185 to 189 passes.
    EXPECT_NEAR(label->geometry().center().x(), 375 / 2, 2);
    EXPECT_GT(label->geometry().top(), 200);  // in the middle, not at the top
  }
  // Relies on the order of the children: the message has to be the second label found.
  EXPECT_EQ(labels.at(1)->text(), QStringLiteral("当前平台暂不支持内嵌网页"));
  EXPECT_TRUE(hasInk(renderSmallView(view)));
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join("\n").toStdString();
}

// The interface thread never writes fresh memory for a face: it gets a kept buffer
// or none, and buffers made on the pool arrive with `ready`.
TEST(PixelBuffers, HandsOutOnlyBuffersMadeAheadOrGivenBackAndKeepsNoSharedOnes) {
  PixelBuffers buffers;
  const QSize card(345, 493);
  EXPECT_FALSE(buffers.take(card)) << "nothing kept yet";
  EXPECT_FALSE(buffers.take(card)) << "the same size is being made already";
  bool ready = false;
  QObject::connect(&buffers, &PixelBuffers::ready, [&] { ready = true; });
  ASSERT_TRUE(spinUntil([&] { return ready; }));
  // Two takes came before this, yet only one batch is kept, so the second take did not start
  // another.
  EXPECT_EQ(buffers.keptCount(), PixelBuffers::kMadeAtOnce);
  std::optional<QImage> taken = buffers.take(card);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), card);
  EXPECT_EQ(taken->format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_FALSE(buffers.take(QSize(100, 100))) << "another size is made apart";

  // Given back, a buffer serves the next item of its size; one still shared is not kept.
  const qsizetype kept = buffers.keptCount();
  // Copying a QImage shares its pixels. While this copy lives, the buffer given back next has a
  // second holder and is turned away; after that the copy is the only holder and is accepted.
  QImage shared = *taken;
  buffers.give(std::move(*taken));
  EXPECT_EQ(buffers.keptCount(), kept) << "its pixels are still in use elsewhere";
  buffers.give(std::move(shared));
  EXPECT_EQ(buffers.keptCount(), kept + 1);
  // Twice the limit is more than enough to reach it, however many were kept before.
  for (int i = 0; i < 2 * PixelBuffers::kMaxKept; ++i) buffers.give(QImage(card, QImage::Format_ARGB32_Premultiplied));
  EXPECT_EQ(buffers.keptCount(), PixelBuffers::kMaxKept) << "at most this many wait";
  buffers.release();
  EXPECT_EQ(buffers.keptCount(), 0);
}
