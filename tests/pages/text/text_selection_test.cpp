#include "reader_fixture.h"

#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/turn/base/book_fx.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/content_text_widget.h"
#include "pages/text/fx_item.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_selection.h"
#include "platform/event_bus.h"
#include "support/pointer_input.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <functional>

namespace {

using namespace reader_testing;

class TextSelectionTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    platform::Clock::setScale(20);  // the long press takes 25 ms
    storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
    page = open(book(), QStringLiteral("200101"));
    ASSERT_TRUE(shown(page));
    // The comment counts rebuild the pages once they arrive: select after that.
    ASSERT_TRUE(spinUntil([&] { return text() != nullptr && text()->findChild<CommentBubble*>() != nullptr; }));
  }

  HorizontallyBuilder* paged() const { return page->body()->manager()->paged(); }
  // The page view shown now.
  ContentTextWidget* text() const {
    BookFx* fx = paged() ? paged()->bookFx() : nullptr;
    if (!fx) return nullptr;
    for (FxItem* item : fx->findChildren<FxItem*>()) {
      if (item->isVisible() && item->geometry().topLeft() == QPoint(0, 0)) return item->text();
    }
    return nullptr;
  }
  // The middle of a line of the page, in window coordinates.
  QPoint at(const Line& line, double share = 0.5) const {
    const QPointF local(line.begin.x() + (line.end.x() - line.begin.x()) * share, (line.begin.y() + line.end.y()) / 2);
    return text()->mapTo(window.get(), local).toPoint();
  }
  // A long press at `from`, a drag to `to`, a release.
  void select(QPoint from, QPoint to) {
    quint64 clock = 1000;
    testing_support::mouse(window.get(), QEvent::MouseButtonPress, from, clock);
    ASSERT_TRUE(spinUntil([&] { return text()->selection()->active(); }));
    testing_support::mouse(window.get(), QEvent::MouseMove, to, clock += 50);
    testing_support::mouse(window.get(), QEvent::MouseButtonRelease, to, clock += 50);
  }
  // The first section of the page with at least three lines.
  Section* longSection() const {
    for (const auto& section : text()->page()->sections) {
      if (section->lines.size() >= 3 && !dynamic_cast<CommentsLine*>(section->lines.front().get()))
        return section.get();
    }
    return nullptr;
  }

  ReadBookPage* page = nullptr;
};

TEST_F(TextSelectionTest, MenuItemsFollowWhatIsSelected) {
  Section* section = longSection();
  ASSERT_NE(section, nullptr);
  TurnController* turn = paged()->turnController();

  select(at(*section->lines[0], 0.2), at(*section->lines[1], 0.6));
  TextSelection* selection = text()->selection();
  ASSERT_NE(selection->toolbar(), nullptr);
  EXPECT_EQ(selection->toolbar()->labels(), (QStringList{QStringLiteral("复制"), QStringLiteral("听书"),
                                                         QStringLiteral("评论"), QStringLiteral("下划线")}));
  EXPECT_TRUE(turn->disabled()) << "no page turns while text is selected";
  const QString selected = selection->selectedText();
  EXPECT_FALSE(selected.isEmpty());
  ASSERT_TRUE(selection->toolbar()->press(QStringLiteral("复制")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
  EXPECT_FALSE(selection->active());
  EXPECT_FALSE(turn->disabled());

  // Across two paragraphs: copy and underline only.
  Section* next = nullptr;
  for (std::size_t i = 0; i + 1 < text()->page()->sections.size(); ++i) {
    if (text()->page()->sections[i].get() == section) next = text()->page()->sections[i + 1].get();
  }
  ASSERT_NE(next, nullptr);
  select(at(*section->lines.back(), 0.3), at(*next->lines.front(), 0.5));
  ASSERT_NE(text()->selection()->toolbar(), nullptr);
  EXPECT_EQ(text()->selection()->toolbar()->labels(), (QStringList{QStringLiteral("复制"), QStringLiteral("下划线")}));
}

// The handles take the selection's ends wherever they are dragged; the menu is
// away while one is held and comes back for what is selected then.
TEST_F(TextSelectionTest, HandlesDragTheEndsAndTheMenuFollows) {
  Section* section = longSection();
  ASSERT_NE(section, nullptr);
  Section* next = nullptr;
  for (std::size_t i = 0; i + 1 < text()->page()->sections.size(); ++i) {
    if (text()->page()->sections[i].get() == section) next = text()->page()->sections[i + 1].get();
  }
  ASSERT_NE(next, nullptr);
  const QString first = section->lines[0]->data();
  const QString middle = section->lines[1]->data();
  const QString third = section->lines[2]->data();
  const QStringList all{QStringLiteral("复制"), QStringLiteral("听书"), QStringLiteral("评论"),
                        QStringLiteral("下划线")};
  const QStringList twoParagraphs{QStringLiteral("复制"), QStringLiteral("下划线")};
  using Handle = TextSelection::Handle;
  struct Case {
    const char* name;
    Handle handle;
    const Line* to;
    double share;
    std::function<bool(const QString&)> selected;
    QStringList labels;
    bool menuMoves;  // the start moved to another line
  };
  const Case cases[] = {
      {"the end further", Handle::right, section->lines[2].get(), 0.5,
       [&](const QString& t) { return t.contains(middle.right(3)) && t.contains(third.left(3)); }, all, false},
      {"the end back", Handle::right, section->lines[1].get(), 0.45,
       [&](const QString& t) { return !t.isEmpty() && t.size() < middle.size() / 4; }, all, false},
      {"the start further back", Handle::left, section->lines[0].get(), 0.2,
       [&](const QString& t) { return t.contains(first.right(3)) && !t.contains(middle.right(3)); }, all, true},
      {"the end into the next paragraph", Handle::right, next->lines.front().get(), 0.5,
       [&](const QString& t) { return t.contains(next->lines.front()->data().trimmed().left(2)); }, twoParagraphs,
       false},
      {"the start past the end", Handle::left, section->lines[2].get(), 0.8,
       [&](const QString& t) {
         return t.contains(middle.right(3)) && t.contains(third.left(3)) && !t.contains(first.right(3));
       },
       all, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(at(*section->lines[1], 0.3), at(*section->lines[1], 0.6));
    TextSelection* selection = text()->selection();
    ASSERT_TRUE(selection->active());
    ASSERT_NE(selection->toolbar(), nullptr);
    const int menuTop = selection->toolbar()->y();
    const std::optional<QRectF> handle = selection->handleRect(c.handle);
    ASSERT_TRUE(handle.has_value());
    // Taken at its middle and let go where the handle then points at the target.
    const QPointF grab = handle->center() - (handle->topLeft() + TextSelection::handleAnchor(c.handle));
    const QPointF target(c.to->begin.x() + (c.to->end.x() - c.to->begin.x()) * c.share, c.to->end.y());
    const QPoint from = text()->mapTo(window.get(), handle->center()).toPoint();
    const QPoint to = text()->mapTo(window.get(), target + grab).toPoint();
    quint64 clock = 5000;
    testing_support::mouse(window.get(), QEvent::MouseButtonPress, from, clock);
    testing_support::mouse(window.get(), QEvent::MouseMove, (from + to) / 2, clock += 30);
    testing_support::mouse(window.get(), QEvent::MouseMove, to, clock += 30);
    EXPECT_TRUE(!selection->toolbar() || !selection->toolbar()->isVisible()) << "no menu while a handle is held";
    testing_support::mouse(window.get(), QEvent::MouseButtonRelease, to, clock += 30);
    ASSERT_TRUE(selection->active());
    EXPECT_TRUE(c.selected(selection->selectedText())) << selection->selectedText().toStdString();
    ASSERT_NE(selection->toolbar(), nullptr);
    EXPECT_TRUE(selection->toolbar()->isVisible());
    EXPECT_EQ(selection->toolbar()->labels(), c.labels);
    if (c.menuMoves) {
      EXPECT_NE(selection->toolbar()->y(), menuTop) << "the menu follows the start";
    } else {
      EXPECT_EQ(selection->toolbar()->y(), menuTop);
    }
    EXPECT_TRUE(paged()->turnController()->disabled()) << "a handle drag turns no page";
    selection->clear();
  }
}

// A long press takes the character painted under it, the letter spacing of the runs
// included: the first, the eighth and the last of a line full to the page's width,
// each highlighted and copied alone, and an underline that ends at the last one.
TEST_F(TextSelectionTest, ALongPressTakesTheCharacterPaintedUnderIt) {
  ASSERT_EQ(window->size(), QSize(375, 812));
  Section* section = longSection();
  ASSERT_NE(section, nullptr);
  const Line& line = *section->lines[1];  // inside the paragraph: no leading blanks, full
  const QString data = line.data();
  ASSERT_GE(data.size(), 12);
  ASSERT_FALSE(line.hardBreak);
  // Where the page's own layout puts each character: its font, letter spacing and all.
  const QFontMetricsF metrics(page->body()->bodyDecoration().style.toFont());
  ASSERT_GT(page->body()->bodyDecoration().style.letterSpacing.value_or(0), 0);
  // Right of the character's middle, where the place between characters nearest the
  // pointer is the one after it.
  const auto centreOf = [&](int k) {
    const double x = line.begin.x() + 0.3 * metrics.horizontalAdvance(data.left(k)) +
                     0.7 * metrics.horizontalAdvance(data.left(k + 1));
    return text()->mapTo(window.get(), QPointF(x, (line.begin.y() + line.end.y()) / 2)).toPoint();
  };
  for (const int k : {0, 7, int(data.size()) - 1}) {
    SCOPED_TRACE(k);
    quint64 clock = 1000 + 1000 * quint64(k);
    testing_support::mouse(window.get(), QEvent::MouseButtonPress, centreOf(k), clock);
    ASSERT_TRUE(spinUntil([&] { return text()->selection()->active(); }));
    testing_support::mouse(window.get(), QEvent::MouseButtonRelease, centreOf(k), clock += 50);
    TextSelection* selection = text()->selection();
    EXPECT_EQ(selection->rangeIn(&line), std::make_optional(std::pair(k, k + 1))) << "the highlight";
    ASSERT_NE(selection->toolbar(), nullptr);
    ASSERT_TRUE(selection->toolbar()->press(QStringLiteral("复制")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), data.mid(k, 1));
  }

  // From the eighth to the last: the underline takes both ends.
  quint64 clock = 90000;
  testing_support::mouse(window.get(), QEvent::MouseButtonPress, centreOf(7), clock);
  ASSERT_TRUE(spinUntil([&] { return text()->selection()->active(); }));
  testing_support::mouse(window.get(), QEvent::MouseMove, centreOf(int(data.size()) - 1), clock += 50);
  testing_support::mouse(window.get(), QEvent::MouseButtonRelease, centreOf(int(data.size()) - 1), clock += 50);
  EXPECT_EQ(text()->selection()->selectedText(), data.mid(7).trimmed());
  ASSERT_TRUE(text()->selection()->toolbar()->press(QStringLiteral("下划线")));
  ASSERT_EQ(line.inLineStyle.size(), 1u);
  EXPECT_EQ(line.inLineStyle[0].start, 7);
  EXPECT_EQ(line.inLineStyle[0].end, int(data.size()));
}

TEST_F(TextSelectionTest, UnderlineCommentAndAPlainTap) {
  Section* section = longSection();
  ASSERT_NE(section, nullptr);
  TurnController* turn = paged()->turnController();
  const int pageBefore = turn->index();

  select(at(*section->lines[0], 0.5), at(*section->lines[2], 0.5));
  ASSERT_TRUE(text()->selection()->toolbar()->press(QStringLiteral("下划线")));
  ASSERT_EQ(section->lines[0]->inLineStyle.size(), 1u);
  ASSERT_EQ(section->lines[1]->inLineStyle.size(), 1u);
  ASSERT_EQ(section->lines[2]->inLineStyle.size(), 1u);
  EXPECT_GT(section->lines[0]->inLineStyle[0].start, 0) << "the first line from the start point";
  EXPECT_EQ(section->lines[1]->inLineStyle[0].start, 0) << "the middle line whole";
  EXPECT_EQ(section->lines[1]->inLineStyle[0].end,
            section->lines[1]->charEndOffset() - section->lines[1]->charBeginOffset());
  EXPECT_EQ(section->lines[2]->inLineStyle[0].start, 0);
  shot(QStringLiteral("underlined"));

  std::vector<BottomPopEvent> events;
  QObject listener;
  BUS().on<BottomPopEvent>(&listener, [&](const BottomPopEvent& e) { events.push_back(e); });
  select(at(*section->lines[1], 0.2), at(*section->lines[1], 0.7));
  shot(QStringLiteral("selected"));
  ASSERT_TRUE(text()->selection()->toolbar()->press(QStringLiteral("评论")));
  ASSERT_TRUE(spinUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events[0].type, BottomPopEventType::sectionComment);
  EXPECT_EQ(events[0].comments()->sign, section->sign);
  // Signed out, writing the comment asks for a sign-in first; come back to the page.
  ASSERT_TRUE(spinUntil([&] { return navigator->current() && navigator->current()->name() == "/sign_in"; }));
  navigator->pop();
  ASSERT_TRUE(spinUntil([&] { return text() != nullptr; }));

  // A selection ended by a tap beside it: the tap turns nothing.
  select(at(*section->lines[1], 0.2), at(*section->lines[1], 0.7));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(330, 700));
  QCoreApplication::processEvents();
  EXPECT_FALSE(text()->selection()->active());
  EXPECT_EQ(turn->index(), pageBefore);
  EXPECT_FALSE(turn->disabled());
}

}  // namespace
