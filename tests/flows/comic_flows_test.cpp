// The comic reader as a person meets it: opened from home and read in each of its
// modes, a page that fails and comes back by its retry button (a press that is no tap
// on the page), the comments at a chapter's end, a signed-out reader that asks
// only for the chapters it reaches, and the end of a chapter whose successor is
// refused or cannot come for the network.

#include "book_steps.h"
#include "catalogue.h"
#include "common/services/storage_service.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/utils/list/locked_chapter_face.h"
#include "common/utils/panel/panel_control.h"
#include "common/widgets/open_container_wrapper.h"
#include "media.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/list/comic_entry_sequence.h"
#include "pages/comic/picture_match.h"
#include "pages/comic/read_page.h"
#include "pages/comic/setting/comic_setting_storage.h"
#include "pages/comic/slide/comic_direction_manager.h"
#include "pages/comic/slide/comic_to_builder.h"
#include "pages/comic/slide/slide_view.h"
#include "pages/comic/widgets/image_with_retry.h"
#include "support/async.h"
#include "support/flow/flow_fixture.h"

#include <QImageReader>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace {

using flow::containing;
using flow::icon;

constexpr QPoint kComicMiddle(187, 406);  // the middle third: the panel comes and goes

class ComicFlow : public flow::FlowTest {
 protected:
  // The mode as an earlier run stored it: turnPagesWay 0 scrolls, 1 pages; single 1 shows spreads.
  static void readWith(int turnPagesWay, int single) {
    testing_support::await(comic::ComicSettingStorage::set(StorageService::to(), std::nullopt, single, turnPagesWay));
  }

  ::testing::AssertionResult openComicFromHome() {
    ::testing::AssertionResult step = flow::openBookFromHome(me(), QStringLiteral("星港漫游"));
    if (step) step = me().waitForRoute("/read");
    return step;
  }

  SlideView* reader() { return me().window()->findChild<SlideView*>(); }

  // The picture of file `sort` of the chapter (1 the first page) on screen.
  ImageWithRetry* pageOnScreen(const QString& chapterId, int sort, const char* bookId = sample::ids::kComicBook) {
    const QString key = QStringLiteral("%1-%2-%3").arg(QString::fromUtf8(bookId), chapterId).arg(sort);
    for (ImageWithRetry* page : me().widgets<ImageWithRetry>())
      if (page->cacheKey() == key && me().sees(page)) return page;
    return nullptr;
  }

  ::testing::AssertionResult seesPicture(const QString& chapterId, int sort) {
    ::testing::AssertionResult seen = me().waitUntil(
        [&] {
          ImageWithRetry* page = pageOnScreen(chapterId, sort);
          return page && page->face() == PagePicture::Face::image;
        },
        QStringLiteral("page %1 of chapter %2 shown").arg(sort).arg(chapterId));
    if (!seen) {
      for (ImageWithRetry* page : me().widgets<ImageWithRetry>())
        seen << "\n  " << page->cacheKey().toStdString() << " face " << int(page->face()) << " visible "
             << page->isVisible() << " seen " << me().sees(page);
    }
    return seen;
  }

  // The comic opened from home in the scrolled mode, its first page shown.
  ::testing::AssertionResult openScrolledAtItsFirstPage() {
    readWith(0, 0);
    ::testing::AssertionResult step = openComicFromHome();
    if (step) step = seesPicture("100101", 1);
    return step;
  }

  // A tap while the view still moves is no tap: the reader comes to rest first.
  ::testing::AssertionResult atRest() {
    return me().waitUntil(
        [this] {
          SlideView* body = reader();
          return body && body->panelControl()->jump && !body->panelControl()->jump->ifUnderWay();
        },
        "the reader at rest");
  }

  bool panelShown() {
    SlideView* body = reader();
    return body && body->panelControl()->panelVisible.value();
  }

  ::testing::AssertionResult leaveReader() {
    ::testing::AssertionResult step = atRest();
    if (step) me().clickAt(kComicMiddle);
    if (step) step = me().click(icon("arrow_back"));
    if (step) step = me().waitForRoute("/application");
    return step;
  }

  // Every load that a built load tag started has ended.
  ::testing::AssertionResult loadsAtRest() {
    return me().waitUntil(
        [this] {
          SlideView* body = reader();
          if (!body) return false;
          for (const auto& entry : body->manager()->toBuilder()->body.list())
            if (auto* tag = dynamic_cast<LoadTagBuilder*>(entry.get());
                tag && tag->phase() == LoadTagBuilder::Phase::loading)
              return false;
          return true;
        },
        "the loads at rest");
  }

  // Scrolls down, a wheel turn at a time with the list at rest, until `reached`.
  ::testing::AssertionResult scrollUntil(const std::function<bool()>& reached, const QString& what) {
    return me().waitUntil(
        [&] {
          if (reached()) return true;
          if (atRest()) me().wheel(kComicMiddle, -240);
          return false;
        },
        what);
  }

  int requestsFor(const char* chapterId) const {
    int n = 0;
    for (const auto& request : service.requestsTo("/portal/obtainingResources"))
      n += QString::fromStdString(request.body).contains(QLatin1String(chapterId));
    return n;
  }

  QStringList chaptersAsked() const {
    QStringList ids;
    for (const auto& request : service.requestsTo("/portal/obtainingResources")) {
      const QString body = QString::fromStdString(request.body);
      for (const char* id : {"100101", "100102", "100103", "100104", "100105", "100106"})
        if (body.contains(QLatin1String(id)) && !ids.contains(QLatin1String(id))) ids << QString::fromLatin1(id);
    }
    return ids;
  }
};

// Each mode shows the first chapter's first page and goes on to its second.
TEST_F(ComicFlow, ReadsTheFirstChapterInEachMode) {
  struct Mode {
    const char* name;
    int turnPagesWay;
    int single;
    int next;  // the file shown after the first
    std::function<void(flow::Person&)> forward;
  };
  const auto swipe = [](flow::Person& me) { me.drag(QPoint(320, 400), QPoint(40, 400), 10, 8); };
  const Mode modes[] = {
      {"vertical", 0, 0, 3, [](flow::Person& me) { me.drag(QPoint(187, 700), QPoint(187, 200), 10, 60); }},
      {"single", 1, 0, 2, swipe},
      {"two", 1, 1, 3, swipe},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    readWith(mode.turnPagesWay, mode.single);
    ASSERT_TRUE(openComicFromHome());
    ASSERT_TRUE(seesPicture("100101", 1));
    me().shot(QStringLiteral("%1-first-page").arg(mode.name));
    ASSERT_TRUE(atRest());
    mode.forward(me());
    ASSERT_TRUE(seesPicture("100101", mode.next));
    me().shot(QStringLiteral("%1-next-page").arg(mode.name));
    EXPECT_EQ(me().routeOnTop(), QStringLiteral("/read"));
    ASSERT_TRUE(leaveReader());
  }
}

// A page whose picture fails offers "点击重试"; pressing it brings the picture and
// leaves the panel where it was, for the press belongs to the button, not the page.
TEST_F(ComicFlow, AFailedPageComesBackByItsRetryButtonWithoutThePanel) {
  ASSERT_NO_FATAL_FAILURE(start());
  readWith(0, 0);
  // The first page comes from the service, not from what an earlier case left in the image cache.
  CustomCacheManager::myInstance().removeFile(QStringLiteral("1001-100101-1"));
  // A dropped connection, twice: the page gives up after its own one retry.
  service.setFault("static", "/files/1001/100101/p01.png", {sample::FaultKind::Reset, 0});
  ASSERT_TRUE(openComicFromHome());
  // The next chapter lies within the cache extent of this short one: it comes in while
  // the page fails, and joins the list after the pages already built, so the failed
  // page keeps its face and its button.
  ReadPage* page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(
      me().waitUntil([&] { return page->readController()->dataCache().size() >= 2; }, "the next chapter loaded ahead"));
  testing_support::runPendingSteps();
  ASSERT_TRUE(me().waitUntil(
      [&] {
        ImageWithRetry* first = pageOnScreen(QStringLiteral("100101"), 1);
        return first && first->face() == PagePicture::Face::error && first->hasRetryButton();
      },
      "the first page failed with its retry"));
  ASSERT_TRUE(me().waitFor("点击重试"));
  me().shot("failed-page");
  service.clearFaults();
  ASSERT_TRUE(atRest());
  ASSERT_FALSE(panelShown());
  ASSERT_TRUE(me().click("点击重试"));
  ASSERT_TRUE(seesPicture("100101", 1));
  EXPECT_FALSE(panelShown()) << "the retry's press toggled the panel";
  me().shot("page-after-retry");
}

// A webtoon chapter as real servers have it: a first page of 720 x 50,000 PNG, far past
// what Qt's reader holds whole. Scrolled, it shows in bands from its first rows; paged,
// whole at the width shown, scaled as its rows are read.
TEST_F(ComicFlow, AWebtoonPageOfFiftyThousandRowsShowsInEachMode) {
  QImage file;
  service.catalogue().with([&](sample::CatalogueData& d) {
    const sample::Book& book = *d.book(sample::ids::kTallComicBook);
    const sample::Chapter& chapter = *book.chapter(sample::ids::kTallComicChapter);
    const auto files = service.media().chapterFiles(book, chapter);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    file.loadFromData(QByteArray::fromStdString(files->at(chapter.files[0].fileName)));
    QImageReader::setAllocationLimit(limit);
  });
  ASSERT_EQ(file.size(), QSize(720, 50000));
  ASSERT_NO_FATAL_FAILURE(start());
  readWith(0, 0);  // one page at a time when paged
  const QString chapter = QString::fromLatin1(sample::ids::kTallComicChapter);
  struct Mode {
    const char* name;
    int turnPagesWay;
  };
  for (const Mode mode : {Mode{"vertical", 0}, Mode{"single", 1}}) {
    SCOPED_TRACE(mode.name);
    // Its card is in the channel 专题, below the first subject's cards.
    const QString title = QStringLiteral("长条漫画：雾海灯塔");
    ASSERT_TRUE(me().click("专题"));
    OpenContainerWrapper* card = nullptr;
    ASSERT_TRUE(me().waitUntil(
        [&] {
          for (OpenContainerWrapper* c : me().widgets<OpenContainerWrapper>())
            if (c->card().title == title && me().sees(c)) card = c;
          if (!card) me().wheel(QPoint(187, 500), -120);
          return card != nullptr;
        },
        "the card of the webtoon"));
    // Read as its details page reads it, the book's own turn way given as the mode's.
    std::optional<BookDetailResponse> book =
        testing_support::await(DetailsService::to().getBookPriorityCache(card->card().bookId));
    ASSERT_TRUE(book.has_value());
    book->turnWay = mode.turnPagesWay;
    DetailsService::to().jumpToReading(*book, ReadingJump{.chapterIndex = 0});
    ASSERT_TRUE(me().waitForRoute("/read"));
    ASSERT_NE(reader(), nullptr);
    ASSERT_EQ(reader()->mode(), mode.turnPagesWay == 0 ? ComicMode::vertical : ComicMode::single);
    ImageWithRetry* page = nullptr;
    ASSERT_TRUE(me().waitUntil(
        [&] {
          page = pageOnScreen(chapter, 1, sample::ids::kTallComicBook);
          return page && (page->face() == PagePicture::Face::image || page->face() == PagePicture::Face::error);
        },
        "the long page decoded"));
    ASSERT_EQ(page->face(), PagePicture::Face::image) << page->errorText().toStdString();
    if (mode.turnPagesWay == 0) {
      ASSERT_TRUE(page->isBanded());
      ASSERT_TRUE(me().waitUntil(
          [&] { return page->decodedBandCount() > 0 && page->decodedBandCount() == page->wantedBandCount(); },
          "the bands on screen decoded"));
      // Its first rows as the window shows them.
      const int rows = 600;
      const QImage top = page->grab(QRect(0, 0, page->width(), rows)).toImage();
      const QImage expected = file.copy(0, 0, 720, int(std::lround(rows * 720.0 / page->width())));
      EXPECT_LE(comic_test::farPixels(top, expected), 3);
    } else {
      const QImage shown = page->shownImage();
      ASSERT_FALSE(shown.isNull());
      EXPECT_NEAR(double(shown.height()) / shown.width(), 50000.0 / 720, 0.5);
      EXPECT_GE(shown.width(), 300) << "decoded at the width shown, not squeezed to the screen's height";
      // The whole page: of its samples, a few on its panels' black borders may blend otherwise.
      const int samples = ((shown.height() - 6) / 23 + 1) * ((shown.width() - 6) / 19 + 1);
      EXPECT_LE(comic_test::farPixels(shown, file), samples / 100) << shown.width() << " x " << shown.height();
    }
    me().shot(QStringLiteral("%1-long-page").arg(mode.name));
    ASSERT_TRUE(leaveReader());
  }
}

// The tile at the chapter's end opens the chapter's comments.
TEST_F(ComicFlow, TheChapterEndTileOpensTheChaptersComments) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  ASSERT_TRUE(me().waitUntil(
      [this] {
        if (me().shows(containing("章节评论"))) return true;
        if (atRest()) me().wheel(kComicMiddle, -240);
        return false;
      },
      "the chapter-end tile"));
  ASSERT_TRUE(atRest());
  ASSERT_TRUE(me().click(containing("章节评论")));
  ASSERT_TRUE(me().waitFor("登陆后发表评论"));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  EXPECT_FALSE(panelShown()) << "the tile's press toggled the panel";
  me().shot("chapter-comments");
}

// Signed out, the free first chapter reads; the chapters beyond what the list has
// built are not asked for, so the locked one ahead never sends to sign-in.
TEST_F(ComicFlow, SignedOutTheReaderAsksOnlyForTheChaptersItReaches) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  ASSERT_TRUE(loadsAtRest());
  me().shot("signed-out-first-chapter");
  EXPECT_EQ(me().routeOnTop(), QStringLiteral("/read"));
  auto* page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_LE(page->readController()->loadIndex, 1) << "a chapter asked for before its tag came near";
  EXPECT_FALSE(chaptersAsked().contains("100103")) << chaptersAsked().join(' ').toStdString();
  EXPECT_EQ(chaptersAsked().value(0), QStringLiteral("100101"));
}

// Signed out, a free chapter of one page brings the paid one after it within reach:
// asked for ahead and refused until the user signs in, it stands as a lock at its
// place, and the reader stays. Reading on to it opens the sign-in.
TEST_F(ComicFlow, SignedOutAPaidChapterAskedForAheadWaitsLockedUntilTheUserReachesIt) {
  service.catalogue().with([](sample::CatalogueData& d) {
    for (sample::Chapter& chapter : d.book(sample::ids::kComicBook)->chapters) {
      if (chapter.chapterId == "100101") chapter.files.resize(1);
      if (chapter.chapterId == "100102") chapter.price = 20;
    }
  });
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  QPointer<ReadPage> page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  const auto lockAhead = [&] {
    const auto& items = page->readController()->dataCache().items();
    return items.size() == 2 && items.back()->signInNeeded;
  };
  ASSERT_TRUE(me().waitUntil([&] { return !page || lockAhead(); }, "the answer for the chapter ahead"));
  ASSERT_EQ(me().routeOnTop(), QStringLiteral("/read")) << "sent to sign in before reading anything";
  EXPECT_EQ(requestsFor("100102"), 1);
  ASSERT_TRUE(loadsAtRest());
  EXPECT_FALSE(chaptersAsked().contains("100103")) << "nothing is asked for past the lock";
  EXPECT_EQ(page->readController()->chapterName.value(), QStringLiteral("第1话 启航"));

  // Read on: the lock with its sign-in comes at the free chapter's end, and the
  // chapter made current by reading on to it opens the sign-in.
  const auto onReader = [this] { return me().routeOnTop() == QStringLiteral("/read"); };
  const auto lockSeen = [this] {
    const QList<LockedChapterFace*> faces = me().widgets<LockedChapterFace>();
    return std::any_of(faces.begin(), faces.end(), [this](LockedChapterFace* face) { return me().sees(face); });
  };
  ASSERT_TRUE(scrollUntil([&] { return !onReader() || lockSeen(); }, "the lock of the chapter ahead"));
  ASSERT_TRUE(onReader());
  me().shot("signed-out-lock-ahead");
  const QList<LockedChapterFace*> faces = me().widgets<LockedChapterFace>();
  ASSERT_EQ(faces.size(), 1);
  const QPushButton* button = faces.front()->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("登录"));
  ASSERT_TRUE(scrollUntil([&] { return !onReader(); }, "the sign-in page"));
  EXPECT_EQ(me().routeOnTop(), QStringLiteral("/sign_in"));
  EXPECT_EQ(requestsFor("100102"), 1) << "reaching the chapter asks nothing more";
}

// Signed in, a chapter not bought is refused without its pages. The end of the free
// chapter before it shows the chapter's lock instead of a spinner; reading on to it
// raises the purchase sheet, and paying there brings the chapter's pages.
TEST_F(ComicFlow, AFreeChapterEndsAtTheLockOfARefusedOneWhoseSheetBuysIt) {
  service.catalogue().with([](sample::CatalogueData& d) {
    for (sample::Chapter& chapter : d.book(sample::ids::kComicBook)->chapters)
      if (chapter.chapterId == "100102") chapter.price = 20;
  });
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  // Read on: the lock comes at the free chapter's end, and the sheet once the refused chapter is the one read.
  const auto lockSeen = [this] {
    const QList<LockedChapterFace*> faces = me().widgets<LockedChapterFace>();
    return std::any_of(faces.begin(), faces.end(), [this](LockedChapterFace* face) { return me().sees(face); });
  };
  ASSERT_TRUE(scrollUntil(lockSeen, "the lock of the refused chapter"));
  me().shot("refused-chapter-lock");
  ASSERT_TRUE(scrollUntil([this] { return me().shows(containing("需支付")); }, "the purchase sheet"));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("refused-chapter-purchase");
  auto* page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->readController()->chapterName.value(), QStringLiteral("第2话 暗流"));
  EXPECT_EQ(requestsFor("100102"), 1);

  ASSERT_TRUE(me().click("支付"));
  ASSERT_TRUE(seesPicture("100102", 1));
  EXPECT_FALSE(me().shows(containing("需支付")));
  me().shot("refused-chapter-bought");
}

// Signed in, the owned third chapter cannot come for the network when the second one
// ends: the end shows the network-error face with its retry instead of a spinner, built
// again it asks nothing more, and once the service answers the retry brings the chapter.
TEST_F(ComicFlow, AChapterThatCannotComeOfflineComesByTheRetryAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  ASSERT_TRUE(loadsAtRest());
  auto* page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->readController()->loadIndex, 1) << "the third chapter is asked for only at the second's end";
  for (const std::string& listener : service.listeners())
    if (listener.rfind("api", 0) == 0)
      service.setFault(listener, "/portal/obtainingResources", {sample::FaultKind::Reset, 0});

  ASSERT_TRUE(scrollUntil([this] { return me().shows(flow::Target("网络错误")); }, "the network-error face"));
  ASSERT_TRUE(atRest());
  me().shot("offline-chapter-end");
  const int asked = requestsFor("100103");
  EXPECT_GE(asked, 1);
  testing_support::runPendingSteps();
  EXPECT_EQ(requestsFor("100103"), asked) << "the failed tag asks again only by its retry";

  service.clearFaults();
  ASSERT_TRUE(me().click("点击重试"));
  ASSERT_TRUE(me().waitUntil(
      [&] {
        const auto& items = page->readController()->dataCache().items();
        return !items.empty() && items.back()->chapterIndex == 2;
      },
      "the third chapter loaded"));
  ASSERT_TRUE(me().waitUntilGone(flow::Target("网络错误")));
  EXPECT_EQ(requestsFor("100103"), asked + 1);
  me().shot("offline-chapter-after-retry");
}

// A chapter picked in the chapter list that cannot be had (the service fails the
// request, or its PDF cannot be fetched) leaves the reader on the page it showed, with
// the network-error face and its retry; once the service answers, the retry opens it.
TEST_F(ComicFlow, AChapterPickedInTheListThatCannotComeSaysSoAndComesByItsRetry) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openScrolledAtItsFirstPage());
  ASSERT_TRUE(loadsAtRest());
  auto* page = me().window()->findChild<ReadPage*>();
  ASSERT_NE(page, nullptr);
  for (const std::string& listener : service.listeners())
    if (listener.rfind("api", 0) == 0)
      service.setFault(listener, "/portal/obtainingResources", {sample::FaultKind::Status, 500});
  ASSERT_TRUE(atRest());
  me().clickAt(kComicMiddle);
  ASSERT_TRUE(me().click(icon("menu")));
  ASSERT_TRUE(me().click(containing("第3话 星图")));
  QWidget* face = me().window()->findChild<QWidget*>(QStringLiteral("chapterOpenFailure"));
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(me().waitFor(flow::Target("网络错误").within(face)));
  ASSERT_TRUE(flow::sheetsAtRest(me()));
  me().shot("chapter-that-cannot-come");
  const auto stayed = [&] {
    ::testing::AssertionResult step = seesPicture("100101", 1);
    if (step && page->readController()->chapterName.value() != QStringLiteral("第1话 启航"))
      step = ::testing::AssertionFailure() << "left for " << page->readController()->chapterName.value().toStdString();
    if (step && page->readController()->dataCache().isEmpty()) step = ::testing::AssertionFailure() << "emptied";
    return step;
  };
  EXPECT_TRUE(stayed());

  // The chapter's files come, its document does not.
  service.clearFaults();
  service.setFault("static", "/files/1001/100103/100103.pdf", {sample::FaultKind::Status, 404});
  service.clearLog();
  ASSERT_TRUE(me().click(flow::Target("点击重试").within(face)));
  ASSERT_TRUE(me().waitUntil([&] { return !service.requestsTo("/files/1001/100103/100103.pdf").empty(); },
                             "the document asked for"));
  ASSERT_TRUE(me().waitFor(flow::Target("网络错误").within(face)));
  EXPECT_TRUE(stayed());

  service.clearFaults();
  ASSERT_TRUE(me().click(flow::Target("点击重试").within(face)));
  ASSERT_TRUE(
      me().waitUntil([&] { return page->readController()->chapterName.value() == QStringLiteral("第3话 星图"); },
                     "the third chapter opened"));
  EXPECT_FALSE(me().sees(face));
}

}  // namespace
