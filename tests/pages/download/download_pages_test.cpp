// The offline pages offscreen over a real database: the texts of the records,
// their live progress and deletes, the tiles and selection rules of "/download",
// the bar's prices and actions, and the local shelf's tiles.

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/services/book_info_state.h"
#include "common/services/collection_service.h"
#include "common/services/purchase_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/p_network_image.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "offline_books.h"
#include "pages/download/download_book_view.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/download_select_page.h"
#include "pages/download/local_chapter_view.h"
#include "pages/download/widgets/offline_grid.h"
#include "pages/local/local_book_page.h"
#include "pages/local/local_page_item.h"
#include "pages/local/localbook_controller.h"
#include "platform/file_utils.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/pointer_input.h"
#include "support/qt_text.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using testing_support::await;
using testing_support::spinUntil;

namespace {

// The first load has put its rows in the list: it may have done so before the test looks.
template <typename View>
bool rowsAreIn(View& view) {
  // The spy goes up before the state is read, so a load that ends after the check is still caught
  // by the wait. Any state other than loading counts as ended, so the callers check the rows
  // themselves afterwards.
  QSignalSpy loaded(&view, &View::loaded);
  return view.controller()->viewState() != ViewState::loading || loaded.wait(30000);
}

// Each case gets a new fixture and with it a new temporary directory, so its database starts empty
// and no rows pass from one case to the next.
class OfflinePagesTest : public ::testing::Test {
 protected:
  // Everything below reads storage or the database, so both are opened and waited for before a
  // case runs.
  void SetUp() override {
    await(StorageService::init());
    await(LocalDatabase::init(dir.path() + QStringLiteral("/my_database.db")));
  }
  // The shelf's controller was built on the storage service, so it goes before the services are
  // reset. The database closes last, while the temporary directory that holds its file still
  // exists.
  void TearDown() override {
    localShelf_.reset();
    platform::Services::reset();
    await(LocalDatabase::close());
  }
  // Writes one chapter row directly, without the download engine. The status is given as the
  // enum's number: 0 is waiting, 3 is done. Size and completedSize get the same value whatever the
  // status, so here only the status tells an unfinished row from a finished one.
  void store(const QString& bookId, const QString& chapterId, qint64 status, qint64 size, qint64 sort = 1) {
    LocalChatper c{.chapterId = chapterId,
                   .bookId = bookId,
                   .basePath = dir.path(),
                   .status = static_cast<DownloadStatus>(status),
                   .size = size,
                   .completedSize = size,
                   .sort = sort};
    await(DatabaseService::insert(std::move(c)));
  }
  // The import tab's controller, with an account and a shelf of its own: nobody signs in here.
  LocalbookController& localShelf() {
    // Built on first use, so cases that never touch the import tab don't pay for it; later calls
    // in the same case get the same controller.
    if (!localShelf_)
      localShelf_ = std::make_unique<LocalbookController>(importUser_, importShelf_, StorageService::to());
    return *localShelf_;
  }
  QTemporaryDir dir;

 private:
  UserService importUser_;
  CollectionService importShelf_;
  // Declared after the user and the shelf it is built from, so that it is destroyed before them
  // even if TearDown has not cleared it.
  std::unique_ptr<LocalbookController> localShelf_;
};

TEST_F(OfflinePagesTest, ChapterRecordTextsFollowTheirStatusAndSizes) {
  struct Case {
    LocalChatper row;
    QString title;
    QString status;
    double progress;
    bool retry;
  };
  // The number in the title comes from sort, and a row without one reads as chapter 1. A done row
  // shows one size, the others completed / total, with a zero size left blank. Progress is
  // completed over total, 1536 / 3072 = 0.5, and a total of zero gives 0.0. Retry is offered after
  // a network error or a failure, but not for a book whose id begins with i_book_, as the two
  // failed rows show.
  const std::vector<Case> cases = {
      {{.status = DownloadStatus::done, .size = 2048, .completedSize = 2048, .sort = 4},
       "第4章  2.00 K",
       "完成",
       1.0,
       false},
      {{.status = DownloadStatus::running, .size = 3072, .completedSize = 1536, .sort = 2},
       "第2章  1.50 K / 3.00 K",
       "加载中",
       0.5,
       false},
      {{.status = DownloadStatus::waiting}, "第1章   / ", "等待中", 0.0, false},
      {{.bookId = "b", .status = DownloadStatus::networkError, .size = 100},
       "第1章   / 100.00 B",
       "网络异常",
       0.0,
       true},
      {{.bookId = "b", .status = DownloadStatus::failed}, "第1章   / ", "异常", 0.0, true},
      {{.bookId = "i_book_1_x", .status = DownloadStatus::failed}, "第1章   / ", "异常", 0.0, false},
      {{.status = DownloadStatus::cancelled}, "第1章   / ", "", 0.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalChapterView::buildTitle(c.row), c.title);
    EXPECT_EQ(LocalChapterView::statusText(c.row.status), c.status);
    EXPECT_DOUBLE_EQ(LocalChapterView::progressOf(c.row), c.progress);
    EXPECT_EQ(LocalChapterView::canRetry(c.row), c.retry) << c.title.toStdString();
  }
  // An imported chapter is named by its place as a downloaded one is, not by its file; a failed one tells why.
  const LocalChatper failed{.chatperName = "坏.epub",
                            .bookId = "i_book_1_x",
                            .status = DownloadStatus::failed,
                            .sort = 3,
                            .failure = "not a ZIP archive"};
  EXPECT_EQ(LocalChapterView::buildTitle(failed), QStringLiteral("第3章   / "));
  EXPECT_EQ(LocalChapterView::failureOf(failed), QStringLiteral("not a ZIP archive"));
  // Only the status differs from the failed row; the failure text is still in the record, so the
  // empty result must come from the status.
  LocalChatper done = failed;
  done.status = DownloadStatus::done;
  EXPECT_EQ(LocalChapterView::failureOf(done), QString()) << "a reason left from an earlier run is not shown";
  // The stored name 第一话 must not appear in the title: downloaded chapters are numbered by sort as
  // well, here 2.
  const LocalChatper downloaded{.chatperName = "第一话", .bookId = "b", .status = DownloadStatus::failed, .sort = 2};
  EXPECT_EQ(LocalChapterView::buildTitle(downloaded), QStringLiteral("第2章   / "));
}

// Opened after the import failed, the records still say why.
TEST_F(OfflinePagesTest, AFailedImportsRecordKeepsItsReason) {
  // The row is written as already failed, so no import runs in this case.
  LocalChatper c{.chapterId = "i_chapter_0_1",
                 .chatperName = "第三卷.epub",
                 .bookId = "i_book_1_x",
                 .basePath = dir.path(),
                 .status = DownloadStatus::failed,
                 .sort = 1,
                 .failure = "malformed XML in vol.opf"};
  await(DatabaseService::insert(std::move(c)));
  // With no progress stream to listen to, the view can know the reason only from the stored row.
  LocalChapterView view(QStringLiteral("i_book_1_x"), QStringLiteral("第三卷.epub"), nullptr, {});
  view.resize(375, 812);
  view.show();
  ASSERT_TRUE(rowsAreIn(view));
  // The loaded signal says that the data is in; the row's labels may be built later, so the label
  // is waited for before it is read.
  ASSERT_TRUE(spinUntil([&] { return view.findChild<QLabel*>(QStringLiteral("reason")) != nullptr; }));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("name"))->toolTip(), QStringLiteral("第1章"));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("异常"));
  QLabel* reason = view.findChild<QLabel*>(QStringLiteral("reason"));
  EXPECT_EQ(reason->toolTip(), QStringLiteral("malformed XML in vol.opf"));
  EXPECT_TRUE(reason->isVisibleTo(&view));
}

TEST_F(OfflinePagesTest, TheRecordsListEveryDownloadedBookWithItsCountAndSpaceAndDeleteChosenOnes) {
  for (const auto& [id, name] : std::vector<std::pair<QString, QString>>{{"b1", "一"}, {"b2", "二"}}) {
    LocalBook book{.bookId = id, .bookName = name, .remote = 1};
    await(DatabaseService::insert(std::move(book)));
  }
  // A book with remote 0 must stay out of the records: three books are stored and two are expected
  // in the list.
  LocalBook imported{.bookId = QStringLiteral("i_book_1_x"), .remote = 0};
  await(DatabaseService::insert(std::move(imported)));
  // Three of these five rows count as cached. Status 0 does not, as b2 shows: its single waiting
  // row gives a count of 0. The small rows add about 2 K to the 1 MiB one, which still rounds to
  // 1.00 M.
  store("b1", "run", 1, 1024);
  store("b1", "net", 2, 1024);
  store("b1", "done", 3, 1024 * 1024);
  store("b1", "wait", 0, 5);
  store("b1", "fail", 4, 5);
  store("b2", "wait", 0, 0);

  DownloadBookView view;
  view.resize(375, 812);
  view.show();
  ASSERT_TRUE(rowsAreIn(view));
  ASSERT_EQ(view.books().size(), 2);
  EXPECT_EQ(DownloadBookView::buildSubTitle(view.books()[0]), QStringLiteral("已缓存3章, 占用空间1.00 M"));
  // With no bytes stored the space part is left out, but the comma and the blank after the count
  // remain.
  EXPECT_EQ(DownloadBookView::buildSubTitle(view.books()[1]), QStringLiteral("已缓存0章, "));

  view.setEditMode(1);
  view.selectAll(true);
  view.deleteSelected();
  // The list is emptied within the call, without waiting for the database, which is why the stored
  // rows are polled for below.
  EXPECT_TRUE(view.books().isEmpty());
  LocalBook downloaded{.remote = 1};
  // The fields set on the record act as the filter, so this asks for downloaded books only and the
  // imported one does not disturb it. Each try moves its record into the query, hence a new copy
  // every time round.
  ASSERT_TRUE(spinUntil([&] {
    LocalBook which = downloaded;
    return await(DatabaseService::selectList(std::move(which))).empty();
  }));
  // Deleting a book must take its chapter rows with it, or they would be left without an owner.
  LocalChatper ofB1{.bookId = QStringLiteral("b1")};
  EXPECT_TRUE(spinUntil([&] {
    LocalChatper which = ofB1;
    return await(DatabaseService::selectList(std::move(which))).empty();
  }));
}

// A book whose cover cannot be shown has the broken-image icon in its place, not a face.
TEST_F(OfflinePagesTest, ARecordWithoutACoverShowsTheBrokenImageIcon) {
  LocalBook book{.bookId = QStringLiteral("b1"), .bookName = QStringLiteral("一"), .bookCover = QString(), .remote = 1};
  await(DatabaseService::insert(std::move(book)));
  store("b1", "done", 3, 1024);
  DownloadBookView view;
  view.resize(375, 812);
  view.show();
  ASSERT_TRUE(rowsAreIn(view));
  auto* cover = view.findChild<PNetworkImage*>(QStringLiteral("RecordCover"));
  ASSERT_NE(cover, nullptr);
  // The picture is taken only after loading has been given up, since the icon stands for the
  // failed state.
  ASSERT_TRUE(spinUntil([&] { return cover->state() == PNetworkImage::State::failed; }));
  // Magenta marks whatever the widget leaves unpainted. The empty render flags leave out the
  // window background and the children, so only the cover's own painting can replace it.
  QImage shown(cover->size(), QImage::Format_ARGB32);
  shown.fill(Qt::magenta);
  cover->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
  // The grey icon in the middle, the row showing round it; the face picture would fill the box.
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::magenta));
  EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(Qt::magenta));
  const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
  int grey = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      // A pixel counts as grey when red and green, and green and blue, differ by less than 8:
      // (150, 155, 150) counts, while magenta (255, 0, 255) does not. More than 50 such pixels are
      // needed, so a few stray edge pixels can't pass for the icon.
      const QColor c = shown.pixelColor(x, y);
      grey += c != QColor(Qt::magenta) && qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 ? 1 : 0;
    }
  EXPECT_GT(grey, 50) << "the grey icon; the middle is " << middle.name().toStdString();
}

TEST_F(OfflinePagesTest, TheRecordsLoadAgainWhenTheListIsPulledDownAndScrollByDrag) {
  for (int i = 0; i < 8; ++i) {
    LocalBook book{.bookId = QStringLiteral("b%1").arg(i), .bookName = QStringLiteral("书%1").arg(i), .remote = 1};
    await(DatabaseService::insert(std::move(book)));
  }
  DownloadBookView view;
  view.resize(375, 812);
  view.show();
  ASSERT_TRUE(rowsAreIn(view));
  ASSERT_EQ(view.books().size(), 8);
  ASSERT_TRUE(view.list()->scrollView());
  quint64 clock = 5000;
  // Eight rows of 150 are taller than the window: an upward drag scrolls them.
  testing_support::drag(view.list(), QPoint(180, 600), QPoint(180, 300), 20, 16, clock);
  EXPECT_TRUE(spinUntil([&] { return view.list()->scrollView()->pixels() > 100; }));
  // The pull must begin at the top, so that the whole downward drag goes into the pull and none of
  // it into scrolling back.
  view.list()->scrollView()->jumpTo(0);

  LocalBook later{.bookId = QStringLiteral("b9"), .bookName = QStringLiteral("后来的书"), .remote = 1};
  await(DatabaseService::insert(std::move(later)));
  // Set up after the first load, so it counts only the reload that the pull brings about.
  QSignalSpy loaded(&view, &DownloadBookView::loaded);
  // The gap in event time keeps the second drag apart from the first.
  clock += 1000;
  testing_support::drag(view.list(), QPoint(180, 100), QPoint(180, 450), 20, 16, clock);
  // The reload may have ended while the drag was still being played, so the count is looked at
  // before waiting.
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30000));
  EXPECT_EQ(view.books().size(), 9);
  EXPECT_EQ(DownloadBookView::buildTitle(view.books().last()), QStringLiteral("后来的书"));
}

TEST_F(OfflinePagesTest, ChapterRecordsFollowTheProgressOfTheirOwnBookAndHandChosenRowsToTheDelete) {
  // Stored in reverse, c2 before c1, so that the order checked below can come only from sort and
  // not from the order of insertion.
  store("b1", "c2", 0, 0, 2);
  store("b1", "c1", 1, 0, 1);
  ProgressStream stream;
  // The stream and the list are declared before the view, so both outlive the view that listens to
  // the one and the handler that writes to the other.
  QList<LocalChapterViewModde> deleted;
  LocalChapterView view(QStringLiteral("b1"), QStringLiteral("书"), &stream,
                        [&](const QList<LocalChapterViewModde>& chosen) { deleted = chosen; });
  ASSERT_TRUE(rowsAreIn(view));
  ASSERT_EQ(view.records().size(), 2);
  EXPECT_EQ(view.records()[0].chatper.chapterId, QStringLiteral("c1"));

  // The chapter id matches a row but the book id does not: an event must match on both, or equal
  // chapter ids in two books would mix up their progress.
  emit stream.progress(ResourceProgress{{.chapterId = "c2", .bookId = "other", .status = DownloadStatus::done}, {}});
  EXPECT_EQ(view.records()[1].chatper.status, DownloadStatus::waiting);
  emit stream.progress(ResourceProgress{
      {.chapterId = "c2", .bookId = "b1", .status = DownloadStatus::running, .size = 100, .completedSize = 40}, {}});
  // Read straight after the emit with no wait in between, so the view has to take the event over
  // within the signal call.
  EXPECT_EQ(view.records()[1].chatper.status, DownloadStatus::running);
  EXPECT_EQ(view.records()[1].chatper.completedSize, 40);

  view.setEditMode(1);
  view.deleteSelected();  // nothing chosen: nothing happens
  EXPECT_TRUE(deleted.isEmpty());
  view.selectAll(true);
  view.deleteSelected();
  EXPECT_EQ(deleted.size(), 2);
  // The handler only keeps the rows it is given, so the view itself takes the deleted records off
  // its list.
  EXPECT_TRUE(view.records().isEmpty());
}

TEST_F(OfflinePagesTest, ATickedBoxInEditModeChoosesOnlyItsOwnRecord) {
  // Three rows give the ticked one a neighbour on each side, so a choice that slips by one in
  // either direction is noticed.
  store("b1", "c1", 3, 10, 1);
  store("b1", "c2", 3, 10, 2);
  store("b1", "c3", 3, 10, 3);
  QList<LocalChapterViewModde> deleted;
  LocalChapterView view(QStringLiteral("b1"), QStringLiteral("书"), nullptr,
                        [&](const QList<LocalChapterViewModde>& chosen) { deleted = chosen; });
  view.resize(375, 812);
  view.show();
  ASSERT_TRUE(rowsAreIn(view));
  view.setEditMode(1);
  // The rows are made again with their boxes, top to bottom.
  const auto boxes = [&] {
    // findChildren promises no order on screen, so the boxes are sorted by their height there.
    // Hidden ones are skipped, and the list is gathered anew on every call because a box may be
    // replaced when its row is rebuilt.
    QList<QCheckBox*> shown;
    for (QCheckBox* box : view.list()->findChildren<QCheckBox*>())
      if (box->isVisible()) shown << box;
    std::sort(shown.begin(), shown.end(),
              [](QCheckBox* a, QCheckBox* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return shown;
  };
  ASSERT_TRUE(spinUntil([&] { return boxes().size() == 3; }));
  boxes()[1]->click();
  EXPECT_TRUE(view.records()[1].selected);
  EXPECT_FALSE(view.records()[0].selected || view.records()[2].selected);
  // Its row was made again: the new box shows the choice.
  ASSERT_TRUE(spinUntil([&] { return boxes().size() == 3 && boxes()[1]->isChecked(); }));
  view.deleteSelected();
  ASSERT_EQ(deleted.size(), 1);
  EXPECT_EQ(deleted[0].chatper.chapterId, QStringLiteral("c2"));
  ASSERT_EQ(view.records().size(), 2);
  // c3 has moved up into the place of the deleted c2, so index 1 now names a different record.
  EXPECT_EQ(view.records()[1].chatper.chapterId, QStringLiteral("c3"));
}

using offline_testing::bookOf;

class DownloadPageTest : public OfflinePagesTest {
 protected:
  // Builds the controller and the page and returns once the first update is in. The controller is
  // replaced before the page, so on a second call in one case the earlier page must already be
  // gone; signIn sees to that.
  void open(BookDetailResponse book) {
    // Each case opens its own book, not the shared state of the case before.
    BookInfoCache::remove(book.bookId.value_or(QString()));
    // The free space is a fixed 2048 instead of the real disk's, which the page shows as 2.00 G,
    // so the text does not depend on the machine.
    controller = std::make_unique<DownloadController>(PurchaseService::instance(),
                                                      [](const QString&) { return std::optional<double>(2048.0); });
    QVariantMap arguments;
    arguments.insert(QStringLiteral("book"), QVariant::fromValue(book));
    controller->analysisArguments(arguments);
    // The spy is in place before the page is built, because the update may come as early as during
    // its construction.
    QSignalSpy updated(controller.get(), &DownloadController::updated);
    // Signed out unless the case has signed in.
    auto& users = platform::Services::findOrMake<UserService>();
    page = std::make_unique<DownloadSelectPage>(controller.get(), users, PurchaseService::instance());
    page->resize(375, 812);
    ASSERT_TRUE(updated.count() > 0 || updated.wait(30000));
  }
  // Has to run before open, which hands the page whichever user service is registered at that
  // moment. The price cases use grade "2" for a member and "1" for anyone else.
  void signIn(qint64 balance, QString grade = "1") {
    // The page of the case before holds the account it was given.
    page.reset();
    auto& users = platform::Services::put(std::make_unique<UserService>());
    users.saveProfile(QvUser{.userId = "u1", .balance = balance, .grade = grade});
  }
  // The page holds a plain pointer to the controller and so goes first. The cached book is dropped
  // so that the next case does not find its state, and the database closes last, in the base
  // class.
  void TearDown() override {
    page.reset();
    controller.reset();
    BookInfoCache::remove(QStringLiteral("b1"));
    OfflinePagesTest::TearDown();
  }
  std::unique_ptr<DownloadController> controller;
  std::unique_ptr<DownloadSelectPage> page;
};

// Each offline page stands under the one shared bar, and a press on one of its icons
// takes no focus, so no focus frame is left drawn around it.
TEST_F(DownloadPageTest, TheOfflinePagesWearTheSharedBarWhoseIconsTakeNoFocus) {
  open(bookOf(3));
  DownloadBookView records;
  LocalChapterView chapters(QStringLiteral("b1"), QStringLiteral("山水之间"), nullptr, {});
  LocalBookPage imports(localShelf(), ImportPageConfig{});
  const struct {
    QWidget* page;
    QString title;
    int icons;  // the arrow's included, shown or not
  } cases[] = {
      {page.get(), "选择下载章节", 2}, {&records, "下载记录", 2}, {&chapters, "山水之间", 2}, {&imports, "导入", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const QList<BackAppBar*> bars = c.page->findChildren<BackAppBar*>();
    // The search covers the whole widget tree, so a second bar nested anywhere in the page would
    // fail here too.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->titleLabel()->text(), c.title);
    const QList<QToolButton*> buttons = bars[0]->findChildren<QToolButton*>();
    EXPECT_EQ(buttons.size(), c.icons);
    for (const QToolButton* button : buttons)
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
  }
}

TEST_F(DownloadPageTest, TilesShowTheirMarksInEitherOrderAndOnlyFreeTilesCanBeChosen) {
  // The sizes feed the average checked below: (100 + 300) / 2 = 200. The failed c3 with size 0 is
  // left out of it; counted in, it would pull the average down to 133.
  store("b1", "c0", 3, 100);
  store("b1", "c1", 0, 300);
  store("b1", "c3", 4, 0);
  open(bookOf(5));
  EXPECT_EQ(controller->freeSpace(), QStringLiteral("2.00 G"));
  ASSERT_EQ(controller->entries().size(), 5);
  QStringList marks;
  for (const auto& e : controller->entries()) marks << DownloadSelectItem::markOf(e);
  // A local row decides the mark first: c3 shows its failure, while c2 and c4, which have no row,
  // show the lock.
  EXPECT_EQ(marks, QStringList({"done", "waiting", "lock", "error", "lock"}));
  // The local average until the server's sizes come.
  EXPECT_EQ(controller->entries()[2].chapter.size, 200);

  EXPECT_FALSE(page->onSelect(1));  // waiting
  EXPECT_FALSE(page->onSelect(0));  // done: opens, leaves the selection
  EXPECT_TRUE(page->onSelect(3));   // failed: may be chosen again
  // getI turns a place on screen into an index of entries. With five entries, place 0 is entry 0
  // in the first order and entry 4 once the order is turned round.
  EXPECT_EQ(page->getI(0), 0);
  page->toggleSort();
  EXPECT_EQ(page->getI(0), 4);
  // Turning the order round changes only how places map to entries; the choice is kept on the
  // entry and so survives it.
  EXPECT_TRUE(controller->entries()[3].selected);

  // Choosing all passes over c0, already done, and c1, already waiting. The flag tells what the
  // button would do next: false once all are chosen, true again after they are cleared.
  page->onSelectAll();
  EXPECT_FALSE(page->selectAllFlag());
  int chosen = 0;
  for (const auto& e : controller->entries()) chosen += e.selected;
  EXPECT_EQ(chosen, 3);  // c2, c3, c4
  page->onCancelAll();
  EXPECT_TRUE(page->selectAllFlag());
  EXPECT_EQ(page->estimate(), QString());
}

// The whole book is offered only when it costs less than the chosen chapters and its status is
// "1": 10 against 20 wins, while an equal 20 or status "0" stays with the chapters. A balance
// equal to the price is enough; 19 against 20 turns the action into a top-up but leaves price and
// kind as they were.
TEST_F(DownloadPageTest, TheBarPricesLockedChaptersForMembersAndOthersAndPicksItsAction) {
  struct Case {
    qint64 balance;
    QString grade;
    qint64 bookPrice;
    QString bookStatus;
    QString action;
    qint64 price;
    DownloadBotton::Kind kind;
  };
  // Two locked chapters chosen: 20 coins, 8 for members.
  const std::vector<Case> cases = {
      {100, "1", 50, "1", "按章购买", 20, DownloadBotton::Kind::byChapter},
      {100, "1", 10, "1", "按本购买", 10, DownloadBotton::Kind::wholeBook},
      {100, "1", 10, "0", "按章购买", 20, DownloadBotton::Kind::byChapter},
      {100, "1", 20, "1", "按章购买", 20, DownloadBotton::Kind::byChapter},
      {20, "1", 50, "1", "按章购买", 20, DownloadBotton::Kind::byChapter},
      {19, "1", 50, "1", "充值", 20, DownloadBotton::Kind::byChapter},
      {100, "2", 50, "1", "按章购买", 8, DownloadBotton::Kind::byChapter},
  };
  for (const Case& c : cases) {
    // Drops the account of the previous round. The reset takes the storage service along, so it is
    // set up again before a new user service is made.
    platform::Services::reset();
    await(StorageService::init());
    signIn(c.balance, c.grade);
    open(bookOf(4, c.bookPrice, c.bookStatus));
    page->onSelectAll();
    EXPECT_EQ(page->bar()->rightAction()->text(), c.action) << c.balance << c.grade.toStdString();
    EXPECT_EQ(page->bar()->price(), c.price);
    EXPECT_EQ(page->bar()->kind(), c.kind);
  }
  // The page is still that of the last round, a member with 100 coins. All four chapters were
  // chosen, but only the two locked ones are charged: 2 × 4 = 8.
  EXPECT_EQ(page->bar()->balanceLine(), QStringLiteral("余额100漫币"));
  EXPECT_EQ(page->bar()->priceLine(), QStringLiteral("需支付 8 漫币 (2章需付费) "));
}

TEST_F(DownloadPageTest, FreeChaptersDownloadSignedOutAndLockedOnesAskForASignIn) {
  // A user service without a saved profile stands for someone signed out.
  platform::Services::put(std::make_unique<UserService>());
  open(bookOf(4));
  page->tapEntry(0);
  EXPECT_EQ(page->bar()->rightAction()->text(), QStringLiteral("下载"));
  // The first tap still holds, so c0 and c2 are now chosen together: one locked chapter is enough
  // to make the whole choice ask for a sign-in.
  page->tapEntry(2);
  EXPECT_EQ(page->bar()->rightAction()->text(), QStringLiteral("登陆"));
  EXPECT_EQ(page->bar()->balanceLine(), QStringLiteral("登陆后下载"));
}

TEST_F(OfflinePagesTest, ShelfTilesTellTheirKindAndTheVeilShrinksWithTheImport) {
  struct Case {
    QString type;
    QString tag;
  };
  // An unknown type such as "9" gets an empty tag rather than a wrong one.
  for (const Case& c : {Case{"1", "漫画"}, Case{"2", "电子书"}, Case{"3", "听书"}, Case{"4", "音频"}, Case{"9", ""}})
    EXPECT_EQ(LocalPageItem::typeTag(c.type), c.tag);
  // A share within range passes unchanged; a negative one, or none at all, gives no veil.
  EXPECT_DOUBLE_EQ(LocalPageItem::maskHeight(0.5), 0.5);
  EXPECT_DOUBLE_EQ(LocalPageItem::maskHeight(-0.2), 0.0);
  EXPECT_DOUBLE_EQ(LocalPageItem::maskHeight(std::nullopt), 0.0);

  LocalBookPage empty(localShelf(), ImportPageConfig{});
  empty.resize(375, 812);
  // Even with no books on the shelf the grid holds one tile.
  EXPECT_EQ(empty.grid()->tiles().size(), 1);
}

// With the long-press menu open the full veil lies over the whole tile: the name and
// "添加章节" darken with the cover; only the menu's two buttons stand above it.
TEST_F(OfflinePagesTest, TheMenusVeilCoversTheNameAndTheAddChapterButton) {
  LocalbookVO vo{.finished = true,
                 .book = LocalBook{.bookId = QStringLiteral("i_book_1_x"),
                                   .bookName = QStringLiteral("山行记"),
                                   .bookType = QStringLiteral("2")}};
  QWidget window;
  auto* tile = new LocalPageItem(vo, ImportPageConfig{}, nullptr, &window);
  // The tile starts at the window's origin, so a position measured in the tile is also its
  // position in the window's picture.
  tile->setGeometry(0, 0, 180, 240);
  window.resize(180, 240);
  window.show();
  auto* add = tile->findChild<QPushButton*>();
  ASSERT_NE(add, nullptr);
  ASSERT_EQ(add->text(), QStringLiteral("添加章节"));
  // Three pixels in from the left edge at half height, to hit the button's ground rather than its
  // text. The other point lies 12 pixels above the button, in the row of the name.
  const QPoint button = add->geometry().topLeft() + QPoint(3, add->height() / 2);
  const QPoint name(tile->width() / 2, add->geometry().top() - 12);
  const QImage before = window.grab().toImage();
  tile->toggleMenu();
  ASSERT_TRUE(tile->menuShown());
  const QImage after = window.grab().toImage();
  for (const auto& [what, at] : {std::pair("添加章节", button), std::pair("the name's row", name)}) {
    // The same pixel is compared before and after, on a lightness scale of 0 to 255. It must fall
    // by more than 40, from 255 to below 215 for instance, so slight differences in drawing don't
    // count as a veil.
    const QColor was = before.pixelColor(at), is = after.pixelColor(at);
    EXPECT_LT(is.lightness(), was.lightness() - 40) << what << " is under the veil";
  }
}

}  // namespace

namespace {

TEST_F(DownloadPageTest, StartingADownloadSavesTheBookAndTheChosenChaptersAndQueuesThem) {
  open(bookOf(3));
  page->tapEntry(0);
  page->tapEntry(1);
  // Waits until the book and the chapters are saved and queued, not until the files have arrived;
  // the rows read below are therefore still waiting.
  await(controller->downloadChapter());
  LocalBook which{.bookId = QStringLiteral("b1")};
  const auto book = await(DatabaseService::selectOne(std::move(which)));
  ASSERT_TRUE(book);
  // The value 1 is what puts the book among the download records, which leave out books with 0.
  EXPECT_EQ(book->remote, 1);
  EXPECT_EQ(book->bookName, QStringLiteral("书"));
  LocalChatper ofBook{.bookId = QStringLiteral("b1")};
  const auto rows = await(DatabaseService::selectList(std::move(ofBook)));
  // Three chapters were on offer and two were tapped; the untouched one must leave no row behind.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].basePath, FileUtils::findPath(QLatin1String(FileUtils::kComic)));
  EXPECT_EQ(rows[0].status, DownloadStatus::waiting);
  // The entries hold the chapters the engine now runs.
  EXPECT_EQ(controller->entries()[0].local->basePath, rows[0].basePath);
  // The engine is a single instance that outlives the case, so it must come to rest before
  // TearDown closes the database it works on.
  ASSERT_TRUE(spinUntil([] { return !DownloadCtrl::getInstance().center().isRunning(); }));
}

}  // namespace
