/*
 * Drives the novel reader's controller without its page, against the sample service. A test hands
 * over a book and a chapter id, calls loadData(), waits for the chapter cache to fill and then
 * steps, appends or refreshes. What it checks is the state those calls share: the cached chapters,
 * the position among them, the last index loaded and the requests the service saw. Faults and
 * filters on the service bring about refusals, failures, late answers and odd text addresses. They
 * stay in force until cleared or replaced, so tests with several cases settle their requests
 * between cases.
 */
#include "reader_fixture.h"

#include "common/services/config_service.h"
#include "common/utils/file/chapter_folder.h"
#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/pop/page_host.h"
#include "platform/event_bus.h"

#include "common/services/history_service.h"
#include "text_gen.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

#include <regex>

#include <sys/stat.h>

namespace {

using namespace reader_testing;

const QString kBook = QString::fromUtf8(sample::ids::kNovelBook);
// Counts from one, while the controller's chapter indexes count from zero: chapterIdOf(3) is
// "200103", at index 2. The fixed "0" allows for a single digit only.
QString chapterIdOf(int n) { return kBook + QStringLiteral("0%1").arg(n); }  // 200101..200105

class ReadBookControllerTest : public ReaderTest {
 protected:
  // A controller as the page makes it, opened at `chapterId`, with the page's host.
  std::unique_ptr<ReadBookController> opened(const QString& chapterId, QVariantMap more = {},
                                             BookDetailResponse b = {}) {
    // Nothing loads here: the caller still has to call loadData(). A `b` without an id means the
    // sample novel, and the book and chapter id replace entries of the same name in `more`.
    auto c = std::make_unique<ReadBookController>();
    c->setPageHost(&page);
    more.insert(QStringLiteral("book"), QVariant::fromValue(b.bookId ? b : book()));
    more.insert(QStringLiteral("chapterId"), chapterId);
    c->analysisArguments(more);
    return c;
  }
  // A member of the fixture, so it outlives the controllers that tests hold as locals and that
  // point to it.
  PageHost page{{}};

  static bool loaded(ReadBookController& c, int items) {
    return spinUntil([&] { return c.cache.size() == items; });
  }
  // The chapters in the cache by index, and which one is converted next.
  static std::vector<int> chapters(const ReadBookController& c) {
    // Zero-based chapter indexes in cache order, so {2, 3} means chapters 3 and 4.
    std::vector<int> found;
    for (const auto& item : c.cache.items()) found.push_back(item->chapterIndex);
    return found;
  }
  // Signed in and with automatic purchase on, so that later chapters load instead of stopping at a
  // lock or at sign-in.
  void readEverything() {
    signIn();
    ConfigService::to().setAutoPurchases(true);
  }
};

TEST_F(ReadBookControllerTest, StepsThroughCachedChaptersBeforeItLoads) {
  readEverything();
  auto c = opened(chapterIdOf(3));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  EXPECT_EQ(c->currentChapterIndex, 2);
  EXPECT_EQ(c->chapterName.value(), QStringLiteral("第三章 夜话"));
  // Counts from the start of the test, so the opening load is already 1 and the first append makes
  // it 2.
  const auto asked = [&] { return service.requestsTo("/portal/obtainingResources").size(); };

  // What must hold after the step: `index` is a position in the cache, while `loadIndex` is a
  // chapter index. With {2, 3, 4} cached, index 0 is chapter 3 although loadIndex stays 4.
  struct Step {
    const char* what;
    std::function<QCoro::Task<bool>()> act;
    std::vector<int> cache;
    int index;
    int loadIndex;
    std::size_t requests;
    bool isLast;
  };
  ReadBookController* r = c.get();
  // Gives skipPre() the bool result the table needs. The captured pointer lives in the closure,
  // not in the coroutine, so the closure must last until the task ends; the table keeps a copy
  // that does.
  auto previous = [r]() -> QCoro::Task<bool> {
    co_await r->skipPre();
    co_return true;
  };
  const Step steps[] = {
      {"load tag appends chapter 4", [r] { return r->skipNext(RefreshType::append); }, {2, 3}, 1, 3, 2, false},
      {"load tag appends chapter 5", [r] { return r->skipNext(RefreshType::append); }, {2, 3, 4}, 2, 4, 3, true},
      {"previous shows chapter 4 alone", previous, {2, 3, 4}, 1, 4, 3, false},
      {"previous shows chapter 3 alone", previous, {2, 3, 4}, 0, 4, 3, false},
      {"next appends the cached chapter 4",
       [r] { return r->skipNext(RefreshType::refresh); },
       {2, 3, 4},
       1,
       4,
       3,
       false},
      {"previous again", previous, {2, 3, 4}, 0, 4, 3, false},
      {"previous loads chapter 2 afresh", previous, {1}, 0, 1, 4, false},
  };
  // The steps build on one another and cannot be reordered. Moves within the cache leave the
  // request count at 3; the last one stands at position 0 with nothing before it, so it fetches
  // index 1, and {1} replaces the whole cache.
  for (const Step& s : steps) {
    EXPECT_TRUE(await(s.act())) << s.what;
    EXPECT_EQ(chapters(*c), s.cache) << s.what;
    EXPECT_EQ(c->cache.index, s.index) << s.what;
    EXPECT_EQ(c->loadIndex, s.loadIndex) << s.what;
    EXPECT_EQ(asked(), s.requests) << s.what;
    // Follows the current position, not what is cached: false again after stepping back, though
    // chapter 5 is still held.
    EXPECT_EQ(c->isLast(), s.isLast) << s.what;
  }
  // The history holds the chapter's id for index 1, which is "200102".
  EXPECT_EQ(c->currentChapterIndex, 1);
  EXPECT_EQ(HistoryService::getCurrentChapterId(kBook), chapterIdOf(2));
}

TEST_F(ReadBookControllerTest, TheLastChapterSaysSoAndLoadsNothing) {
  readEverything();
  auto c = opened(chapterIdOf(5));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  EXPECT_TRUE(c->isLast());
  QSignalSpy tip(c.get(), &ReadController::lastChapterShown);
  // Answers true although nothing was loaded: reaching the end is not a failure.
  EXPECT_TRUE(await(c->skipNext(RefreshType::refresh)));
  EXPECT_EQ(tip.count(), 1);
  EXPECT_EQ(tipShown(), std::make_optional(std::pair(QStringLiteral("亲!"), QStringLiteral("已经是最后一章了"))));
  // The one request is that of the opening load.
  EXPECT_EQ(service.requestsTo("/portal/obtainingResources").size(), 1u);
}

TEST_F(ReadBookControllerTest, AnIdNotInTheBookOpensTheFirstChapter) {
  auto c = opened(QStringLiteral("nope"));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  EXPECT_EQ(c->currentChapterIndex, 0);
  EXPECT_EQ(c->cache.last()->chapterName, QStringLiteral("第一章 山雨"));
}

TEST_F(ReadBookControllerTest, RefusalIsALockedChapterAndFailureTheErrorFace) {
  // The three outcomes differ in what is left behind: a locked chapter enters the cache without
  // text, while an error or a call to sign in leaves the cache empty.
  enum class Seen { locked, error, signIn };
  struct Case {
    const char* what;
    int chapterNumber;
    bool signedIn;
    std::function<void(sample::SampleService&)> fault;
    Seen seen;
  };
  const Case cases[] = {
      {"refused without files", 3, true, {}, Seen::locked},
      {"signed out", 3, false, {}, Seen::signIn},
      {"service fails", 1, false,
       [](sample::SampleService& s) {
         // Here the first request already fails, before any text address is known.
         s.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Status, 503});
       },
       Seen::error},
      {"text file missing", 1, false,
       [](sample::SampleService& s) {
         // Here the service names the file, but fetching the text itself fails, which must end in
         // the same error face.
         s.setFault("static", "/files/2001/200101/200101.txt", {sample::FaultKind::Status, 404});
       },
       Seen::error},
  };
  for (const Case& k : cases) {
    // Faults last until cleared, so the one from the case before must not reach this one.
    service.clearFaults();
    if (k.signedIn) signIn(sample::ids::kPoorMobile, QString::fromUtf8(sample::ids::kPoorUserId));
    if (k.fault) k.fault(service);
    std::vector<BottomPopEventType> popped;
    // The handler writes to `popped` by reference. The listener is declared after it and so is
    // destroyed first.
    auto listener = std::make_unique<QObject>();
    BUS().on<BottomPopEvent>(listener.get(), [&](const BottomPopEvent& e) { popped.push_back(e.type); });
    auto c = opened(chapterIdOf(k.chapterNumber));
    c->loadData();
    switch (k.seen) {
      case Seen::locked:
        ASSERT_TRUE(loaded(*c, 1)) << k.what;
        EXPECT_EQ(c->cache.last()->lockIconStatus, ChapterLock::mustBeBought) << k.what;
        EXPECT_TRUE(c->cache.last()->data.isEmpty()) << k.what;
        // The lock is also noted in the chapter list, where chapter 3 is at index 2.
        EXPECT_EQ(c->chapterList()[2].lockIconStatus, ChapterLock::mustBeBought) << k.what;
        EXPECT_EQ(c->face.value(), ReadController::Face::loading) << k.what;
        EXPECT_TRUE(spinUntil([&] { return !popped.empty(); })) << k.what;
        EXPECT_EQ(popped.front(), BottomPopEventType::payLimiting) << k.what;
        break;
      case Seen::error:
        EXPECT_TRUE(spinUntil([&] { return c->networkError(); })) << k.what;
        EXPECT_TRUE(c->cache.isEmpty()) << k.what;
        break;
      case Seen::signIn:
        EXPECT_TRUE(spinUntil([&] { return pushed.names.contains(QStringLiteral("/sign_in")); })) << k.what;
        EXPECT_TRUE(c->cache.isEmpty()) << k.what;
        // Being signed out must not pass for a network failure.
        EXPECT_FALSE(c->networkError()) << k.what;
        break;
    }
    // Late answers are let in before the sign-out, and the sign-out keeps the first case's user
    // from leaking into the second, which needs nobody signed in.
    settleRequests();
    UserService::to().onLogout();
  }
}

// Signed out, the chapter after a free one is asked for ahead and refused until the
// user signs in: it joins the cache shut and empty, with no comment counts asked
// for it, and nobody is sent to sign in until the chapter is made current.
TEST_F(ReadBookControllerTest, SignedOutAChapterRefusedAheadStaysShutUntilItIsMadeCurrent) {
  auto c = opened(chapterIdOf(2));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  // The opened chapter asks for its own comment counts, so those requests must be over before the
  // number is taken.
  settleRequests();
  const std::size_t counted = service.requestsTo("/portal/countSectionComments").size();
  EXPECT_TRUE(await(c->skipNext(RefreshType::append)));
  EXPECT_EQ(chapters(*c), (std::vector<int>{1, 2}));
  const TextCacheItem* ahead = c->cache.last();
  EXPECT_TRUE(ahead->signInNeeded);
  EXPECT_TRUE(ahead->isShut());
  EXPECT_TRUE(ahead->data.isEmpty());
  // Waits once more, so that a count request wrongly sent for the shut chapter would have reached
  // the log.
  settleRequests();
  EXPECT_EQ(service.requestsTo("/portal/countSectionComments").size(), counted);
  EXPECT_FALSE(pushed.names.contains(QStringLiteral("/sign_in")));
  EXPECT_EQ(c->currentChapterIndex, 1);

  // Takes a chapter index, despite its name: 2 is the shut chapter 3 just added to the cache.
  c->setCurrentChapterId(2);
  EXPECT_TRUE(pushed.names.contains(QStringLiteral("/sign_in")));
  EXPECT_EQ(c->currentChapterIndex, 1) << "the chapter it could not open is not stored as read";
}

TEST_F(ReadBookControllerTest, AFailedAppendPutsItsCountersBackSoTheTagAsksAgain) {
  auto c = opened(chapterIdOf(1));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  // Set only after the first chapter is in, so the append alone meets it.
  service.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Status, 503});
  EXPECT_FALSE(await(c->skipNext(RefreshType::append)));
  // Had loadIndex stayed advanced at 1, the next append would ask for index 2 and skip a chapter.
  EXPECT_EQ(c->loadIndex, 0);
  EXPECT_EQ(c->cache.index, 0);
  EXPECT_EQ(c->cache.size(), 1);
  service.clearFaults();
  // The very same call now works and brings index 1, which shows that the failure left nothing
  // behind.
  EXPECT_TRUE(await(c->skipNext(RefreshType::append)));
  EXPECT_EQ(chapters(*c), (std::vector<int>{0, 1}));
  EXPECT_EQ(c->cache.index, 1);
}

TEST_F(ReadBookControllerTest, AnAnswerOvertakenByARefreshChangesNothing) {
  auto c = opened(chapterIdOf(1));
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  service.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Delay, 400});
  // Held without awaiting, so the append is still under way while the refresh runs.
  auto slowAppend = c->skipNext(RefreshType::append);
  // The first request opened the chapter and the second is the append. The fault is lifted only
  // once that one has arrived, or the append might be answered without delay.
  ASSERT_TRUE(spinUntil([&] { return service.requestsTo("/portal/obtainingResources").size() == 2; }));
  service.clearFaults();
  EXPECT_TRUE(await(c->loadChapter(0, RefreshType::refresh)));
  EXPECT_EQ(chapters(*c), std::vector<int>{0});
  // The append still completes, but with false, and the checks after it show that the cache and
  // both counters are those of the refresh.
  EXPECT_FALSE(await(std::move(slowAppend)));
  EXPECT_EQ(chapters(*c), std::vector<int>{0}) << "the late append was dropped";
  EXPECT_EQ(c->cache.index, 0);
  EXPECT_EQ(c->loadIndex, 0);
}

TEST_F(ReadBookControllerTest, ArgumentsAndTheTextOfEachKindOfBook) {
  struct Case {
    QVariantMap args;
    int pastQuantity;
    bool follow;
  };
  // The quantity may come as a double or an int, and its fraction is cut off, not rounded: 1234.7
  // gives 1234. Missing arguments give 0 and false.
  const Case cases[] = {
      {{}, 0, false},
      {{{QStringLiteral("pastQuantity"), 0.0}, {QStringLiteral("ifFollowAlong"), true}}, 0, true},
      {{{QStringLiteral("pastQuantity"), 1234.7}}, 1234, false},
      {{{QStringLiteral("pastQuantity"), 1234}}, 1234, false},
  };
  const BookDetailResponse novel = book();
  for (const Case& k : cases) {
    auto c = opened(chapterIdOf(1), k.args, novel);
    EXPECT_EQ(c->pastQuantity, k.pastQuantity);
    EXPECT_EQ(c->ifFollowAlong, k.follow);
  }
  // This book's text carries time marks such as [00:01:30], which must be gone from the cached
  // text, as must blank space at either end.
  auto timed = opened(QStringLiteral("300101"), {}, book(sample::ids::kListenBook));
  timed->loadData();
  ASSERT_TRUE(loaded(*timed, 1));
  const QString text = timed->cache.last()->data;
  EXPECT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral(R"(\[\d\d:\d\d:\d\d\])"))));
  EXPECT_EQ(text, text.trimmed());
}

TEST_F(ReadBookControllerTest, CommentCountsArriveForOnlineChapters) {
  auto c = opened(chapterIdOf(1));
  // Connected before loading, so the chapter's own arrival is change 0 and the comment counts are
  // change 1.
  QSignalSpy changes(&c->cache, &DataCacheBase::changes);
  c->loadData();
  ASSERT_TRUE(loaded(*c, 1));
  ASSERT_TRUE(waitForRequests("/portal/countSectionComments"));
  ASSERT_TRUE(spinUntil([&] { return changes.count() == 2; }));
  EXPECT_EQ(changes[1][0].value<LoadChapterState>(), (LoadChapterState{RefreshType::refreshPage, false}));
  int counted = 0;
  // Adds one for each section that has comments, not the number of comments.
  for (const auto& [sign, section] : c->cache.last()->signs.signMapping) counted += section->num > 0;
  EXPECT_GT(counted, 0);
}

TEST_F(ReadBookControllerTest, FilesOnDiskAreReadOnlyInsideTheirChapterFolder) {
  const QString dir = ChapterFolder::of(QStringLiteral("2001"), QStringLiteral("200101"));
  QDir().mkpath(dir);
  QFile text(dir + QStringLiteral("/200101.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("青石在手");
  // Closed before reading, so the text is on disk and not still in this object's buffer.
  text.close();
  // Answers a closure that turns an exception into an empty result, so refusals can be compared
  // like values. Calling it within await(...) keeps the closure, and what it captured, alive until
  // the read is done.
  const auto read = [](const QString& path, const char* chapterId) {
    ObtainingResourcesResponse file{.url = path, .mediaType = 1, .ifDownloaded = true};
    return [file, chapterId]() -> QCoro::Task<std::optional<QString>> {
      try {
        const ReadBookController::RawText raw =
            co_await ReadBookController::readText(file, QStringLiteral("2001"), QString::fromUtf8(chapterId));
        co_return raw.decoded();
      } catch (const std::exception&) {
        co_return std::nullopt;
      }
    };
  };
  EXPECT_EQ(await(read(dir + QStringLiteral("/200101.txt"), "200101")()),
            std::make_optional(QStringLiteral("青石在手")));
  // The file exists and was just read, so the chapter id alone makes the difference.
  EXPECT_EQ(await(read(dir + QStringLiteral("/200101.txt"), "200102")()), std::nullopt) << "another chapter's folder";
  EXPECT_EQ(await(read(dir + QStringLiteral("/gone.txt"), "200101")()), std::nullopt) << "a file that is gone";
  // This path lies in the test's folder but outside the chapter's own.
  EXPECT_EQ(await(read(folder.filePath(QStringLiteral("200101.txt")), "200101")()), std::nullopt);
}

}  // namespace

namespace {

using namespace reader_testing;

class ChapterTextAddressTest : public ReaderTest {};

// A chapter's text comes from the service only over http or https, through the API
// client: a text answer is the text, a JSON answer the envelope whose data is the
// text. Any other address fails the first load with the error face and puts nothing
// in the cache.
TEST_F(ChapterTextAddressTest, OnlyWebAddressesThatAnswerTextAreRead) {
  const QString local = folder.filePath(QStringLiteral("local.txt"));
  {
    // The file really exists and holds text, so reading it by mistake would fill the cache and be
    // noticed.
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("本地的字");
  }
  // The same bytes are served under two content types. As JSON the `data` field becomes the text,
  // and as plain text the whole envelope does.
  const std::string envelope = R"({"code":200,"message":"success","data":"信封里的正文"})";
  service.onStatic("GET", "/envelope/*", [envelope](const httplib::Request&, httplib::Response& res) {
    res.set_content(envelope, "application/json; charset=utf-8");
  });
  service.onStatic("GET", "/plain-envelope/*", [envelope](const httplib::Request&, httplib::Response& res) {
    res.set_content(envelope, "text/plain; charset=utf-8");
  });
  // A pipe that no one writes: opening it to read would hold the window still.
  const QString pipe = folder.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const std::string localUrl = QUrl::fromLocalFile(local).toString().toStdString();
  // Starts as a web address and passes a check of the first address alone, so the redirect's
  // target has to be refused as well.
  service.onStatic("GET", "/moved/*",
                   [localUrl](const httplib::Request&, httplib::Response& res) { res.set_redirect(localUrl); });
  const std::string web = service.root("static");
  struct Case {
    const char* what;
    std::string url;
    std::optional<QString> read;  // the text cached; none: the load fails
  };
  const Case cases[] = {
      {"a local file", localUrl, std::nullopt},
      {"a local pipe", QUrl::fromLocalFile(pipe).toString().toStdString(), std::nullopt},
      {"a web address sent on to a local file", web + "moved/200101.txt", std::nullopt},
      {"a data address", "data:text/plain;charset=utf-8,abc", std::nullopt},
      {"another scheme", "ftp://127.0.0.1/200101.txt", std::nullopt},
      {"a JSON envelope", web + "envelope/200101.txt", QStringLiteral("信封里的正文")},
      {"an envelope sent as text, which is its text", web + "plain-envelope/200101.txt",
       QString::fromStdString(envelope)},
      {"the chapter's own text", web + "files/2001/200101/200101.txt",
       QString::fromStdString(sample::text::chapterText("2001", "200101"))},
  };
  for (const Case& k : cases) {
    const std::string url = k.url;
    // Rewrites the service's answer so that chapter 200101 points to this case's address. The
    // pattern stops at quotes and so stays within one url value. `url` is captured by value
    // because the filter stays set after this round.
    service.setFilter("/portal/obtainingResources", [url](const std::string& body) {
      return std::regex_replace(body, std::regex(R"("url":"[^"]*200101\.txt")"), "\"url\":\"" + url + "\"");
    });
    // Made by hand, without the page host that opened() would set.
    auto c = std::make_unique<ReadBookController>();
    c->analysisArguments({{QStringLiteral("book"), QVariant::fromValue(book())},
                          {QStringLiteral("chapterId"), QStringLiteral("200101")}});
    c->loadData();
    if (k.read) {
      ASSERT_TRUE(spinUntil([&] { return c->cache.size() == 1; })) << k.what;
      EXPECT_EQ(c->cache.last()->data, *k.read) << k.what;
    } else {
      EXPECT_TRUE(spinUntil([&] { return c->networkError(); })) << k.what;
      EXPECT_TRUE(c->cache.isEmpty()) << k.what;
    }
    // Lets this case's requests finish before the next filter is set, or one of them could receive
    // the next case's address.
    settleRequests();
  }
}

}  // namespace
