#include "reader_fixture.h"

#include "common/services/history_service.h"
#include "common/utils/list/body_entitys.h"
#include "common/utils/list/list_text_controller.h"
#include "common/utils/list/loading_or_network_error.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/panel/animated_panel.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/panel/read_botton.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/base/book_fx.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/purchase/purchase_resources_widget.h"
#include "pages/text/content_list_widget.h"
#include "pages/text/fx_item.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_entries.h"
#include "pages/text/text_to_builder.h"
#include "platform/animation_controller.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

using namespace reader_testing;

const QString kSecond = QStringLiteral("200102");

// Sees every event the application delivers, while it lives.
class EventWatch final : public QObject {
 public:
  explicit EventWatch(std::function<void(QObject*, QEvent*)> seen) : seen_(std::move(seen)) {
    qApp->installEventFilter(this);
  }
  ~EventWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    seen_(watched, event);
    return false;
  }

 private:
  std::function<void(QObject*, QEvent*)> seen_;
};

class ReadBookPageTest : public ReaderTest {
 protected:
  static HorizontallyBuilder* paged(ReadBookPage* page) { return page->body()->manager()->paged(); }
  static VerticalBuilder* vertical(ReadBookPage* page) { return page->body()->manager()->vertical(); }

  // A tap as the user makes it, through the window.
  void tap(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }

  // Turns one page forward with a tap on the right and waits for the turn to end.
  bool turnForward(ReadBookPage* page) {
    TurnController* turn = paged(page)->turnController();
    const int before = turn->index();
    tap(QPoint(330, 400));
    return spinUntil([&] { return turn->index() == before + 1 && turn->idle(); });
  }

  // The page entry shown now.
  static const FxItemBuilder* pageShown(ReadBookPage* page) {
    return dynamic_cast<const FxItemBuilder*>(
        paged(page)->toBuilder()->body.get(paged(page)->turnController()->index()));
  }

  // The stored settings of the paged mode (cover) and of the scroll mode.
  static constexpr const char* kBothModes[] = {R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})",
                                               R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":2})"};

  // Opens the first chapter over `settings`; null unless it is shown.
  ReadBookPage* openShown(const char* settings) {
    storeSettings(settings);
    ReadBookPage* page = open(book(), kFirst);
    return page && shown(page) ? page : nullptr;
  }

  // The entries that point at a page no chapter of the cache holds: pages
  // already retired, which the views must no longer paint.
  static int entriesOnRetiredPages(ReadBookPage* page) {
    std::set<const Paragraphs*> held;
    for (const auto& item : page->controller()->cache.items()) {
      for (const auto& p : item->pages) held.insert(p.get());
    }
    const BodyEntitys& body = page->body()->manager()->toBuilder()->body;
    int retired = 0;
    for (int i = 0; i < body.length(); ++i) {
      const Paragraphs* on = nullptr;
      if (const auto* paged = dynamic_cast<const FxItemBuilder*>(body.get(i))) on = paged->page;
      if (const auto* line = dynamic_cast<const ListItemBuilder*>(body.get(i))) on = line->line->section->paragraphs;
      if (on && !held.count(on)) ++retired;
    }
    return retired;
  }

  bool closed() {
    navigator->pop();
    return spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return window->findChild<ReadBookPage*>() == nullptr;
    });
  }
};

TEST_F(ReadBookPageTest, TurnsPagesIntoTheNextChapterAndReopensAtTheSavedPlace) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  const BookDetailResponse novel = book();
  ReadBookPage* page = open(novel, kFirst);
  ASSERT_TRUE(shown(page));
  ASSERT_TRUE(spinUntil([&] { return paged(page)->bookFx() != nullptr; }));
  shot(QStringLiteral("cover-first"));

  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(turnForward(page)) << "turn " << i;
  const FxItemBuilder* third = pageShown(page);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->pageNumber, 4);
  EXPECT_EQ(HistoryService::getChatperReadProcess(novel.bookId.value(), kFirst), third->charEndOffset());
  EXPECT_NEAR(page->body()->panelControl()->percent.value(), 3.0 * 100 / (third->pageCount - 1), 1e-9);

  // To the chapter's last page: its load tag, next in line, brings the second chapter.
  page->body()->panelControl()->jump->jumpTo(100);
  ASSERT_TRUE(
      spinUntil([&] { return page->controller()->cache.size() == 2 && page->controller()->cache.last()->count > 0; }));
  const int lastOfFirst = third->pageCount - 1;
  EXPECT_EQ(paged(page)->turnController()->index(), lastOfFirst);
  ASSERT_TRUE(turnForward(page));
  EXPECT_EQ(page->controller()->currentChapterIndex, 1);
  EXPECT_EQ(page->controller()->chapterName.value(), QStringLiteral("第二章 青石"));
  ASSERT_TRUE(turnForward(page));
  const FxItemBuilder* second = pageShown(page);
  EXPECT_EQ(second->cacheItem->chapterId, kSecond);
  EXPECT_EQ(second->pageNumber, 2);
  const int saved = second->charEndOffset();
  EXPECT_EQ(HistoryService::getChatperReadProcess(novel.bookId.value(), kSecond), saved);
  shot(QStringLiteral("cover-second-chapter"));

  ASSERT_TRUE(closed());
  EXPECT_EQ(HistoryService::getCurrentChapterId(novel.bookId.value()), kSecond);
  page = open(novel, kSecond);
  ASSERT_TRUE(shown(page));
  ASSERT_TRUE(spinUntil([&] { return pageShown(page) && pageShown(page)->pageNumber == 2; }));
  EXPECT_EQ(pageShown(page)->charEndOffset(), saved);

  // Back one page across nothing: the view keeps turning both ways.
  tap(QPoint(40, 400));
  EXPECT_TRUE(spinUntil([&] { return pageShown(page) && pageShown(page)->pageNumber == 1; }));
}

TEST_F(ReadBookPageTest, ScrollsAndReopensAtTheSavedLine) {
  const BookDetailResponse novel = book();
  ReadBookPage* page = open(novel, kFirst);
  ASSERT_TRUE(shown(page));
  platform::ScrollController* scroll = vertical(page)->scrollController();
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->position()->maxScrollExtent() > 1000; }));
  EXPECT_EQ(page->body()->modeView()->objectName(), QStringLiteral("VerticalView"));
  const double line = page->body()->bodyDecoration().lineHeight;

  scroll->jumpTo(80);
  EXPECT_EQ(HistoryService::getChatperReadProcess(novel.bookId.value(), kFirst), 0) << "80 pixels save nothing";
  scroll->jumpTo(20.5 * line);
  const double saved = HistoryService::getChatperReadProcess(novel.bookId.value(), kFirst);
  EXPECT_GT(saved, 0);
  EXPECT_GT(page->body()->panelControl()->percent.value(), 1);
  shot(QStringLiteral("scroll-moved"));

  ASSERT_TRUE(closed());
  page = open(novel, kFirst);
  ASSERT_TRUE(shown(page));
  scroll = vertical(page)->scrollController();
  // The line that holds the saved offset is at the top of the view.
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->offset() > 0; }));
  const int entry = static_cast<int>(scroll->offset() / line);
  const auto* shownLine = dynamic_cast<const ListItemBuilder*>(vertical(page)->toBuilder()->body.get(entry));
  ASSERT_NE(shownLine, nullptr);
  EXPECT_LE(shownLine->charBeginOffset(), saved);
  EXPECT_GE(shownLine->charEndOffset(), saved);
}

TEST_F(ReadBookPageTest, SettingsRelayTheChapterAndPersist) {
  const BookDetailResponse novel = book();
  ReadBookPage* page = open(novel, kFirst);
  ASSERT_TRUE(shown(page));
  SettingNotifierWidget* settings = page->settings();

  // The panel opens over a blurred picture of the page.
  auto* panel = page->findChild<AnimatedPanel*>();
  ASSERT_NE(panel, nullptr);
  page->body()->panelControl()->togglePanel();
  EXPECT_FALSE(panel->backdrop().isNull());
  ASSERT_TRUE(spinUntil(
      [&] { return panel->y() == page->body()->height() - AnimatedPanel::kHeight - AnimatedPanel::kMargin; }));
  shot(QStringLiteral("panel-open"));
  page->body()->panelControl()->hidePanel();

  settings->update(std::nullopt, std::nullopt, 1);  // curl
  ASSERT_TRUE(spinUntil([&] { return paged(page)->bookFx() != nullptr; }));
  EXPECT_EQ(page->body()->modeView()->objectName(), QStringLiteral("HorizontalView"));
  const auto pages = [&] { return page->controller()->cache.last()->count; };
  const int pagesAt20 = pages();
  settings->update(std::nullopt, 18.0, std::nullopt);
  EXPECT_EQ(page->body()->bodyDecoration().fontSize(), 18);
  EXPECT_TRUE(spinUntil([&] { return pages() > 0 && pages() < pagesAt20; })) << "smaller type, fewer pages";
  settings->update(QColor(Qt::white), std::nullopt, 0);
  EXPECT_EQ(StorageService::to().getString(QStringLiteral("turn_storage")),
            QStringLiteral(R"({"color":4294967295,"fontSize":18.0,"turnPagesWay":0})"));
  ASSERT_TRUE(spinUntil([&] { return pageShown(page) != nullptr; }));
  shot(QStringLiteral("cover-white-18"));
  settings->update(std::nullopt, std::nullopt, 2);
  EXPECT_EQ(page->body()->modeView()->objectName(), QStringLiteral("VerticalView"));
  EXPECT_EQ(page->controller()->cache.size(), 1);
  EXPECT_TRUE(spinUntil([&] { return !vertical(page)->toBuilder()->body.isEmpty(); }));
}

// A font change keeps the share of the chapter, not the character.
TEST_F(ReadBookPageTest, AFontChangeLandsAtTheSameShareOfTheChapter) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  TurnController* turn = paged(page)->turnController();
  const TextCacheItem* chapter = page->controller()->cache.last();
  ASSERT_GT(chapter->count, 4);
  // Two thirds in, as the panel's slider goes there.
  PanelControl* panel = page->body()->panelControl();
  panel->jump->jumpTo(66);
  ASSERT_TRUE(spinUntil([&] { return pageShown(page) && turn->index() == (chapter->count - 1) * 66 / 100; }));
  const double percent = panel->percent.value();

  const int pagesAt20 = chapter->count;
  page->settings()->update(std::nullopt, 18.0, std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return chapter->count > 0 && chapter->count != pagesAt20 && pageShown(page); }));
  const int expected = static_cast<int>((chapter->count - 1) * percent / 100);
  EXPECT_EQ(turn->index(), expected);
  EXPECT_DOUBLE_EQ(panel->percent.value(), percent);
}

// While a font change lays the chapter out again, the page being read stays on
// screen: nothing paints over it until the new pages are in, not even a paint
// that was already due when the font changed.
TEST_F(ReadBookPageTest, NoBlankFrameWhileAFontChangeRelaysTheChapter) {
  for (const char* settings : kBothModes) {
    SCOPED_TRACE(settings);
    ReadBookPage* page = openShown(settings);
    ASSERT_NE(page, nullptr);
    ReadBookController* c = page->controller();
    // To the chapter's end, where its load tag brings the second chapter.
    page->body()->panelControl()->jump->jumpTo(100);
    ASSERT_TRUE(spinUntil([&] { return c->cache.size() == 2 && c->cache.last()->count > 0; }));
    TextToBuilder* converter = page->body()->manager()->toBuilder();
    ASSERT_TRUE(spinUntil([&] { return converter->idle(); }));

    // Paints of the reading view and of what lies under it, told apart by
    // whether the view has entries to show.
    QWidget* view = page->body()->modeView();
    int blank = 0;
    int full = 0;
    EventWatch paints([&](QObject* o, QEvent* e) {
      auto* w = qobject_cast<QWidget*>(o);
      if (e->type() != QEvent::Paint || !w) return;
      if (w != view && !view->isAncestorOf(w) && !w->isAncestorOf(view)) return;
      ++(converter->body.isEmpty() ? blank : full);
    });
    view->update();
    page->settings()->update(std::nullopt, 18.0, std::nullopt);
    // The due paint comes while the layout still runs: its end needs the event loop,
    // unless a worker ended it before the call returned, which a loaded machine
    // can bring about; then the paint must show the new pages.
    QEvent due(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window.get(), &due);
    ASSERT_TRUE(spinUntil([&] { return converter->idle() && full > 0; }));
    EXPECT_EQ(blank, 0);
    EXPECT_EQ(c->cache.size(), 1);
    ASSERT_TRUE(closed());
  }
}

// Chapters appended while a chapter already in the list is laid out again are
// each converted once, for the chapter they were announced with, and every page
// entry points at a page its chapter still holds.
TEST_F(ReadBookPageTest, AppendsQueuedBehindARelayoutConvertTheirOwnChapters) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  ReadBookController* c = page->controller();
  TextToBuilder* converter = page->body()->manager()->toBuilder();
  const QString text = c->cache.last()->data;

  // A worker that ends the layout before the call returns (a loaded machine can
  // bring it about) leaves nothing for the appends to queue behind: ask again.
  converter->refresh({RefreshType::refresh, false});
  for (int again = 0; again < 20 && converter->idle(); ++again) converter->refresh({RefreshType::refresh, false});
  ASSERT_FALSE(converter->idle()) << "the re-layout runs while the chapters arrive";
  for (int index : {1, 2}) {
    auto* item = c->cache.add(std::make_unique<TextCacheItem>(index, QStringLiteral("第%1章").arg(index + 1),
                                                              QStringLiteral("20010%1").arg(index + 1), c->bookId(),
                                                              ChapterLock::none));
    item->data = text;
    c->cache.index = c->cache.size() - 1;
    c->cache.refresh(true, RefreshType::append);
  }
  ASSERT_TRUE(spinUntil([&] { return converter->idle() && !converter->body.isEmpty(); }));

  // The chapter of every page entry, in list order.
  const auto listedChapters = [&] {
    std::vector<int> chapters;
    for (int i = 0; i < converter->body.length(); ++i) {
      const auto* entry = dynamic_cast<const FxItemBuilder*>(converter->body.get(i));
      if (!entry) continue;
      const auto& held = entry->cacheItem->pages;
      EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](const auto& p) { return p.get() == entry->page; }))
          << "entry " << i << " points at a page its chapter no longer holds";
      if (chapters.empty() || chapters.back() != entry->cacheItem->chapterIndex) {
        chapters.push_back(entry->cacheItem->chapterIndex);
      }
    }
    return chapters;
  };
  EXPECT_EQ(listedChapters(), (std::vector<int>{0, 1, 2}));
  for (const auto& item : c->cache.items()) {
    EXPECT_EQ(item->count, static_cast<int>(item->pages.size())) << item->chapterIndex;
  }

  // An append announced again for the chapter already listed last lists nothing twice.
  c->cache.refresh(true, RefreshType::append);
  ASSERT_TRUE(spinUntil([&] { return converter->idle(); }));
  EXPECT_EQ(listedChapters(), (std::vector<int>{0, 1, 2}));
}

// Going back a chapter while the next one is still being laid out: the next
// chapter's entries, listed once its layout ends, leave with its pages before
// anything can paint them.
TEST_F(ReadBookPageTest, BackAChapterWhileTheNextIsLaidOutPaintsNoRetiredPage) {
  for (const char* settings : kBothModes) {
    SCOPED_TRACE(settings);
    ReadBookPage* page = openShown(settings);
    ASSERT_NE(page, nullptr);
    ReadBookController* c = page->controller();
    TextToBuilder* converter = page->body()->manager()->toBuilder();
    // Once the next chapter's layout has begun, the reader goes back to the first.
    bool back = false;
    auto announced = std::make_shared<QMetaObject::Connection>();
    *announced = QObject::connect(&c->cache, &DataCacheBase::changes, c, [&, announced](LoadChapterState state) {
      if (state.type != RefreshType::append) return;
      QObject::disconnect(*announced);
      back = true;
      detached(c->skipPre(), QStringLiteral("back a chapter"));
    });
    // Right after the next chapter's entries went in, with the first still being laid out.
    int retiredShown = -1;
    auto listed = std::make_shared<QMetaObject::Connection>();
    *listed = QObject::connect(converter, &TextToBuilder::converted, c, [&, listed](LoadChapterState state) {
      if (state.type != RefreshType::append) return;
      QObject::disconnect(*listed);
      QMetaObject::invokeMethod(
          c,
          [&] {
            retiredShown = entriesOnRetiredPages(page);
            page->body()->modeView()->grab();
          },
          Qt::QueuedConnection);
    });
    page->body()->panelControl()->jump->jumpTo(100);
    ASSERT_TRUE(spinUntil([&] { return back && retiredShown >= 0 && converter->idle(); }));
    EXPECT_EQ(retiredShown, 0);
    EXPECT_EQ(entriesOnRetiredPages(page), 0);
    EXPECT_EQ(c->cache.itemAt(c->cache.index)->chapterId, kFirst);
    ASSERT_TRUE(closed());
  }
}

// A font size or a size already in use lays nothing out again: the pages shown
// stay with their chapters, and the view goes on painting them.
TEST_F(ReadBookPageTest, AFontSizeOrASizeInUseLeavesTheShownPagesInPlace) {
  using TakeShown = TextDirectionManager::TakeShown;
  const struct {
    const char* name;
    std::function<void(TextDirectionManager*, const BodyDecoration&, const TakeShown&)> set;
  } changes[] = {
      {"the font size in use", [](TextDirectionManager* m, const BodyDecoration& d,
                                  const TakeShown& take) { m->reFontSize(d.fontSize(), take); }},
      {"the size in use",
       [](TextDirectionManager* m, const BodyDecoration& d, const TakeShown& take) { m->resize(d.size, take); }},
  };
  for (const char* settings : kBothModes) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(settings) + " " + change.name);
      ReadBookPage* page = openShown(settings);
      ASSERT_NE(page, nullptr);
      ReadBookController* c = page->controller();
      TextToBuilder* converter = page->body()->manager()->toBuilder();
      ASSERT_TRUE(spinUntil([&] { return converter->idle(); }));
      // What the reader hands over for a re-layout: every page the cache holds.
      const TakeShown take = [c] {
        TextToBuilder::Retired shown;
        for (const auto& item : c->cache.items()) {
          std::move(item->pages.begin(), item->pages.end(), std::back_inserter(shown.pages));
          item->pages.clear();
        }
        return shown;
      };
      change.set(page->body()->manager(), page->body()->bodyDecoration(), take);
      EXPECT_EQ(entriesOnRetiredPages(page), 0);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QThreadPool::globalInstance()->waitForDone();
      page->body()->modeView()->grab();
      EXPECT_TRUE(converter->idle());
      EXPECT_FALSE(converter->body.isEmpty());
      ASSERT_TRUE(closed());
    }
  }
}

// The keys of a desktop: in pages, Right, Page Down and Space turn forward and Left and
// Page Up back, as the side taps do; in the scroll mode the same keys scroll by a screen
// less a line, and Down and Up by a line.
TEST_F(ReadBookPageTest, TheKeysTurnAsTheSideTapsDoAndScrollAScreenLessALine) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(spinUntil([&] { return paged(page)->bookFx() != nullptr; }));
  TurnController* turn = paged(page)->turnController();
  const struct {
    Qt::Key key;
    int by;
  } turns[] = {{Qt::Key_Right, 1}, {Qt::Key_Space, 1}, {Qt::Key_PageDown, 1}, {Qt::Key_Left, -1}, {Qt::Key_PageUp, -1}};
  for (const auto& t : turns) {
    const int before = turn->index();
    QTest::keyClick(window->windowHandle(), t.key);
    EXPECT_TRUE(spinUntil([&] { return turn->index() == before + t.by && turn->idle(); }))
        << QKeySequence(t.key).toString().toStdString() << ": page " << turn->index() << " from " << before;
  }
  ASSERT_TRUE(closed());

  // The scroll mode opens at the chapter's start: the place the turns left is forgotten.
  HistoryService::saveChatperReadProcess(book().bookId.value(), kFirst, 0);
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":2})");
  page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  platform::ScrollController* scroll = vertical(page)->scrollController();
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->position()->maxScrollExtent() > 3000; }));
  ASSERT_EQ(scroll->offset(), 0);
  const double line = page->body()->bodyDecoration().lineHeight;
  const double screen = scroll->position()->viewportExtent();
  const struct {
    Qt::Key key;
    double by;
  } scrolls[] = {{Qt::Key_PageDown, screen - line},
                 {Qt::Key_Space, screen - line},
                 {Qt::Key_Down, line},
                 {Qt::Key_Up, -line},
                 {Qt::Key_PageUp, -(screen - line)},
                 {Qt::Key_Right, screen - line},
                 {Qt::Key_Left, -(screen - line)}};
  for (const auto& s : scrolls) {
    const double before = scroll->offset();
    QTest::keyClick(window->windowHandle(), s.key);
    EXPECT_TRUE(spinUntil([&] { return std::abs(scroll->offset() - (before + s.by)) < 0.5; }))
        << QKeySequence(s.key).toString().toStdString() << ": at " << scroll->offset() << " from " << before;
  }
}

// In the scroll mode the header's chapter and percent are those of the chapter whose
// text stands at the top of the view, down through the chapters appended and back up.
TEST_F(ReadBookPageTest, TheScrollHeaderFollowsTheChapterAtTheTopOfTheView) {
  signIn();  // the third chapter is the user's
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  ReadBookController* c = page->controller();
  platform::ScrollController* scroll = vertical(page)->scrollController();
  TextToBuilder* converter = vertical(page)->toBuilder();
  const double line = page->body()->bodyDecoration().lineHeight;
  const QStringList names = {QStringLiteral("第一章 山雨"), QStringLiteral("第二章 青石"),
                             QStringLiteral("第三章 夜话")};
  // Ten lines into each chapter, as its block lies in the list.
  for (int chapter = 0; chapter < 3; ++chapter) {
    ASSERT_TRUE(spinUntil([&] { return c->cache.size() > chapter && converter->idle() && scroll->hasClients(); }))
        << "chapter " << chapter + 1 << " never came";
    const Paragraphs* block = c->cache.items()[size_t(chapter)]->pages.front().get();
    scroll->jumpTo(block->top + 10 * line);
    EXPECT_TRUE(spinUntil([&] { return c->chapterName.value() == names[chapter]; }))
        << "header " << c->chapterName.value().toStdString() << " over chapter " << chapter + 1;
    const double percent = page->body()->panelControl()->percent.value();
    EXPECT_NEAR(percent, 10 * line * 100 / (block->bottom - block->top), 0.01) << "chapter " << chapter + 1;
    // Its end brings the next chapter.
    if (chapter < 2) scroll->jumpTo(block->bottom - line);
  }
  scroll->jumpTo(c->cache.items()[0]->pages.front()->top + 5 * line);
  EXPECT_TRUE(spinUntil([&] { return c->chapterName.value() == names[0]; }));
  scroll->jumpTo(c->cache.items()[2]->pages.front()->top + 5 * line);
  ASSERT_TRUE(spinUntil([&] { return c->chapterName.value() == names[2]; }));

  // The panel's previous chapter lists the second alone, the chapters around it still
  // loaded: the header follows it, and its end brings the third again.
  await(c->skipPre());
  ASSERT_TRUE(spinUntil([&] { return converter->idle() && !converter->body.isEmpty(); }));
  const auto* title = dynamic_cast<const TitleBuilder*>(converter->body.get(0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->title, names[1]);
  const Paragraphs* second = c->cache.items()[1]->pages.front().get();
  EXPECT_DOUBLE_EQ(second->top, line) << "its block starts the list";
  scroll->jumpTo(second->top + 10 * line);
  EXPECT_TRUE(spinUntil([&] { return c->chapterName.value() == names[1]; }))
      << "header " << c->chapterName.value().toStdString() << " over the second chapter";
  EXPECT_NEAR(page->body()->panelControl()->percent.value(), 10 * line * 100 / (second->bottom - second->top), 0.01);
  scroll->jumpTo(second->bottom - line);
  ASSERT_TRUE(spinUntil([&] {
    const auto* next =
        dynamic_cast<const TitleBuilder*>(converter->body.get(int(std::lround((second->bottom) / line))));
    return converter->idle() && next && next->title == names[2];
  })) << "the third chapter is listed again after the second";
  // Asked again until it holds: the chapters' blocks may still move while their
  // comment counts come in, and the place read before the last move is gone.
  EXPECT_TRUE(spinUntil([&] {
    if (c->cache.size() < 3 || c->cache.items()[2]->pages.empty()) return false;
    const double inThird = c->cache.items()[2]->pages.front()->top + 10 * line;
    if (scroll->offset() != inThird) scroll->jumpTo(inThird);
    return c->chapterName.value() == names[2];
  })) << "header "
      << c->chapterName.value().toStdString() << " over the third chapter";
}

// While the panel's header names the chapter above the page, the page leaves its own
// chapter title out of its captions. Over pages that stand still the header's ground
// fades out; over the scroll list it covers what scrolls beneath it.
TEST_F(ReadBookPageTest, TheHeaderNamingTheChapterLeavesThePagesOwnTitleOut) {
  const struct {
    const char* settings;
    bool covers;
  } ways[] = {{R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})", false},
              {R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":2})", true}};
  const QRect nameBox(FxItem::kCaptionSide, FxItem::kCaptionTop, FxItem::kNameWidth, 16);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.settings);
    storeSettings(way.settings);
    ReadBookPage* page = open(book(), kFirst);
    ASSERT_TRUE(shown(page));
    // Dark pixels of the page's own picture in `box`, the header left out.
    const auto ink = [&](QRect box) {
      const QImage picture = page->body()->modeView()->grab(box).toImage();
      int dark = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 120 ? 1 : 0;
      return dark;
    };
    ASSERT_TRUE(spinUntil([&] { return ink(nameBox) > 10; })) << "the captions name the chapter";

    page->body()->panelControl()->togglePanel();
    AnimatedReadHeader* header = page->body()->header();
    ASSERT_TRUE(spinUntil([&] { return header->shown() == 1.0; }));
    EXPECT_EQ(page->controller()->titleBars.value(), 1);
    EXPECT_TRUE(spinUntil([&] { return ink(nameBox) == 0; })) << "the page's title under the header";
    const QImage screen = window->grab(QRect(280, ReadHeader::kHeight - 6, 80, 1)).toImage();
    int lightest = 0;
    for (int x = 0; x < screen.width(); ++x) lightest = std::max(lightest, qGray(screen.pixel(x, 0)));
    if (way.covers) {
      EXPECT_LT(lightest, 60) << "the list under the header's bottom";
    } else {
      EXPECT_GT(lightest, 150) << "a dark box behind the header";
    }

    page->body()->panelControl()->togglePanel();
    ASSERT_TRUE(spinUntil([&] { return !header->isVisible(); }));
    EXPECT_EQ(page->controller()->titleBars.value(), 0);
    EXPECT_TRUE(spinUntil([&] { return ink(nameBox) > 10; })) << "the captions name the chapter again";
    ASSERT_TRUE(closed());
  }
}

// After the book's last chapter the scroll list ends with "没有更多啦", whole: the
// text at its height, inside its row, the row inside the list's reach.
TEST_F(ReadBookPageTest, TheScrollListEndsWithTheWholeNoMoreText) {
  service.catalogue().with([](sample::CatalogueData& d) { d.book(sample::ids::kNovelBook)->chapters.resize(2); });
  ReadBookPage* page = open(book(), kSecond);
  ASSERT_TRUE(shown(page));
  platform::ScrollController* scroll = vertical(page)->scrollController();
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->position()->maxScrollExtent() > 1000; }));
  scroll->jumpTo(scroll->position()->maxScrollExtent());
  auto* list = page->body()->modeView()->findChild<ContentListWidget*>();
  ASSERT_NE(list, nullptr);
  QLabel* end = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QLabel* label : list->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == QStringLiteral("没有更多啦")) end = label;
    return end != nullptr;
  }));
  const QRect box(end->mapTo(list, QPoint()), end->size());
  EXPECT_GE(end->height(), end->sizeHint().height()) << "the text is cut";
  EXPECT_TRUE(end->parentWidget()->rect().contains(end->geometry())) << "the text leaves its row";
  EXPECT_TRUE(list->rect().contains(QRect(end->parentWidget()->mapTo(list, QPoint()), end->parentWidget()->size())))
      << "the row lies past the end of the list";
  EXPECT_NEAR(box.x() + box.width() / 2.0, list->width() / 2.0, 1) << "centred";
  shot(QStringLiteral("scroll-end"));
}

// A new window size lays the chapter out again once the size settles, at the share of
// it that was shown, as a new font size does: page 3 becomes the page at that share of
// the fewer, wider pages, not the chapter's first.
TEST_F(ReadBookPageTest, AResizeRelaysOnceTheSizeSettlesAtTheShareShown) {
  platform::Clock::setScale(20);
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), kFirst);
  ASSERT_TRUE(shown(page));
  ASSERT_TRUE(spinUntil([&] { return paged(page)->bookFx() != nullptr; }));
  for (int i = 1; i <= 2; ++i) ASSERT_TRUE(turnForward(page)) << "turn " << i;
  const int pagesBefore = page->controller()->cache.last()->count;
  const double share = page->body()->panelControl()->percent.value();
  ASSERT_NEAR(share, 2.0 * 100 / (pagesBefore - 1), 1e-9);

  window->resize(500, 812);
  navigator->resize(window->size());
  ASSERT_TRUE(spinUntil([&] { return page->body()->bodyDecoration().size == QSizeF(500, 812); }));
  ASSERT_TRUE(spinUntil([&] {
    const int count = page->controller()->cache.last()->count;
    return count > 0 && count < pagesBefore && paged(page)->toBuilder()->idle();
  }));
  const int pagesAfter = page->controller()->cache.last()->count;
  TurnController* turn = paged(page)->turnController();
  EXPECT_TRUE(spinUntil([&] { return turn->index() == static_cast<int>((pagesAfter - 1) * share / 100); }))
      << turn->index() << " of " << pagesAfter;
  EXPECT_GT(turn->index(), 0) << "the chapter does not start again";
}

// Scrolled into a chapter that was appended to the one opened, a new window size
// lays that chapter out again alone, at the share of it shown: it stays the current
// chapter, under its own title, and the resize asks for no further chapter.
TEST_F(ReadBookPageTest, AResizeInAnAppendedChapterKeepsItsPlaceInThatChapter) {
  platform::Clock::setScale(20);
  const BookDetailResponse novel = book();
  ReadBookPage* page = open(novel, kFirst);
  ASSERT_TRUE(shown(page));
  ReadBookController* c = page->controller();
  platform::ScrollController* scroll = vertical(page)->scrollController();
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->position()->maxScrollExtent() > 1000; }));
  page->body()->panelControl()->jump->jumpTo(100);
  ASSERT_TRUE(spinUntil([&] { return c->cache.size() == 2 && c->cache.last()->count > 0; }));
  TextToBuilder* converter = vertical(page)->toBuilder();
  ASSERT_TRUE(spinUntil([&] { return converter->idle(); }));
  const double line = page->body()->bodyDecoration().lineHeight;
  scroll->jumpTo(c->cache.last()->pages.front()->top + 30 * line);
  ASSERT_TRUE(spinUntil([&] { return c->currentChapterIndex == 1; }));
  ASSERT_EQ(HistoryService::getCurrentChapterId(novel.bookId.value()), kSecond);
  const auto asked = [&] { return service.requestsTo("/portal/obtainingResources").size(); };
  const std::size_t askedBefore = asked();
  const double share = page->body()->panelControl()->percent.value();
  ASSERT_GT(share, 5);

  window->resize(420, 700);
  navigator->resize(window->size());
  ASSERT_TRUE(spinUntil([&] { return page->body()->bodyDecoration().size == QSizeF(420, 700); }));
  ASSERT_TRUE(spinUntil([&] { return converter->idle() && !converter->body.isEmpty(); }));
  QCoreApplication::processEvents();

  ASSERT_EQ(c->cache.size(), 1);
  EXPECT_EQ(c->cache.last()->chapterId, kSecond);
  EXPECT_EQ(c->currentChapterIndex, 1);
  EXPECT_EQ(c->chapterName.value(), QStringLiteral("第二章 青石"));
  EXPECT_EQ(HistoryService::getCurrentChapterId(novel.bookId.value()), kSecond);
  // The jump takes a percent of 1 for the start: the place comes back within a percent.
  EXPECT_TRUE(spinUntil([&] { return std::abs(page->body()->panelControl()->percent.value() - share) <= 1.5; }))
      << page->body()->panelControl()->percent.value() << " for " << share;
  EXPECT_GT(scroll->offset(), 20 * page->body()->bodyDecoration().lineHeight) << "not the chapter's first line";
  const auto* title = dynamic_cast<const TitleBuilder*>(converter->body.get(0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->title, QStringLiteral("第二章 青石"));
  EXPECT_DOUBLE_EQ(c->cache.last()->pages.front()->top, line) << "its block starts the list";
  EXPECT_EQ(asked(), askedBefore) << "a resize asks for no chapter";
}

}  // namespace

namespace {

using namespace reader_testing;

TEST_F(ReaderTest, AFailedFirstLoadShowsTheNetworkErrorFace) {
  service.setFault("static", "/files/2001/200101/200101.txt", {sample::FaultKind::Status, 404});
  ReadBookPage* page = open(book(), QStringLiteral("200101"));
  ASSERT_NE(page, nullptr);
  auto* faces = page->findChild<LoadingOrNetworkError*>();
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->state(), ViewState::loading);
  ASSERT_TRUE(spinUntil([&] { return faces->state() == ViewState::error; }));
  EXPECT_TRUE(faces->isVisible());
  shot(QStringLiteral("network-error"));
}

}  // namespace

namespace {

using namespace reader_testing;

TEST_F(ReaderTest, TheChapterSheetOpensAtTheCurrentChapterAndLoadsTheOneTapped) {
  ReadBookPage* page = open(book(), QStringLiteral("200102"));
  ASSERT_TRUE(shown(page));
  ReadBotton* botton = page->body()->readBotton();
  ChapterTitleListControllor* chapters = botton->chapterTitleListControllor();
  auto opened = DetailsService::to().popChapterListBottom(
      botton->sheetController(), chapters, page->controller()->bookId(), page->controller()->currentChapterIndex);
  await(std::move(opened));
  EXPECT_TRUE(botton->sheetController()->isPanelOpen());
  EXPECT_EQ(chapters->chapterIndex(), 1);
  auto* sheet = page->findChild<ChapterInfoWidget*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("数量:5"));
  shot(QStringLiteral("chapter-sheet"));

  // The first row: chapter 1, loaded afresh; the sheet closes.
  const QPoint row = sheet->titleList()->mapTo(window.get(), QPoint(100, 40));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, row);
  ASSERT_TRUE(spinUntil([&] { return page->controller()->currentChapterIndex == 0; }));
  EXPECT_TRUE(spinUntil(
      [&] { return botton->sheet()->openFraction() == 0.0 && !botton->sheet()->animation()->isAnimating(); }));
  QCoreApplication::processEvents();  // the closing coroutine ends
  EXPECT_EQ(page->controller()->cache.size(), 1);
  EXPECT_EQ(page->controller()->cache.last()->chapterIndex, 0);
}

}  // namespace

namespace {

using namespace reader_testing;

// The purchase sheet the window shows now, other than `other`, once its pop-up has come to rest open.
PurchaseResourcesWidget* shownSheet(QWidget* window, PurchaseResourcesWidget* other = nullptr) {
  auto* popUp = window->findChild<BottomPopUpWidget*>();
  if (!popUp || popUp->openFraction() < 1.0 || popUp->animation()->isAnimating()) return nullptr;
  for (PurchaseResourcesWidget* sheet : window->findChildren<PurchaseResourcesWidget*>())
    if (sheet != other && sheet->isVisible()) return sheet;
  return nullptr;
}

// Chapters bought in one purchase sheet are owned in the next sheet of the same book: a
// range bought ahead of the locked chapter costs nothing more there, and the reader's
// chapter sheet shows them owned.
TEST_F(ReaderTest, ARangeBoughtInTheReaderIsNotPricedAgainByTheNextSheet) {
  signIn();
  QvUser rich = UserService::to().profile();
  rich.balance = 500;
  UserService::to().saveProfile(rich);
  const BookDetailResponse novel = book();  // 200104 (index 3) and 200105 (index 4) locked
  ASSERT_EQ(novel.chapterInfos.size(), 5);
  const qint64 fourth = novel.chapterInfos[3].price.value_or(0);
  const qint64 fifth = novel.chapterInfos[4].price.value_or(0);
  ASSERT_GT(fourth, 0);
  ASSERT_GT(fifth, 0);
  // The sheet's own controls, pressed on themselves: who lies over the sheet in the reader is
  // the page's layer order, not this test's matter.
  const auto clickAt = [](QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); };

  ReadBookPage* page = open(novel, QStringLiteral("200104"));
  ASSERT_NE(page, nullptr);
  PurchaseResourcesWidget* first = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (first = shownSheet(window.get())) != nullptr; }));
  // Only the fifth chapter, ahead of the one shown.
  clickAt(first->endField());
  ASSERT_EQ(first->options().selected(), GroupEntity::batch);
  first->startField()->setText(QStringLiteral("5"));
  first->endField()->setText(QStringLiteral("5"));
  ASSERT_EQ(first->priceLabel()->text(), QStringLiteral("需支付:%1漫币").arg(fifth));
  clickAt(first->payButton());
  ASSERT_TRUE(spinUntil([&] { return service.requestsTo("/portal/payment").size() == 1; }));

  // The fourth chapter is still locked: it loads again and the next sheet comes for it.
  PurchaseResourcesWidget* next = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (next = shownSheet(window.get(), first)) != nullptr; }));
  clickAt(next->endField());
  next->startField()->setText(QStringLiteral("4"));
  next->endField()->setText(QStringLiteral("5"));
  EXPECT_EQ(next->priceLabel()->text(), QStringLiteral("需支付:%1漫币").arg(fourth));
  EXPECT_EQ(page->controller()->chapterList()[4].lockIconStatus, ChapterLock::bought);
  settleRequests();
}

}  // namespace
