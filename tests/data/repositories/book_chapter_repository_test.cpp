// Books and chapters: what goes to the service (through the response cache for
// the details), what is answered from the local tables of a real database file,
// and the folder check on ids and file names before they name a file.

#include "common/services/config_service.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_resources.h"
#include "data/repositories/book_repository.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/api/proxy_interface_service.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/file_utils.h"
#include "platform/services.h"
#include "repository_fixture.h"
#include "support/fake_connectivity.h"
#include "support/qt_text.h"

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace repo_testing;

namespace {

using json = nlohmann::ordered_json;

using testing_support::q;

// The screen of the offscreen platform: no window is shown in these tests.
constexpr char kScreen[] =
    R"({"logicalWidth":"800.0","logicalHeight":"800.0","devicePixelRatio":"1.00","displayRatio":null,)"
    R"("thumbnail":false,"imageFormat":"webp"})";

// The flags come out in chapter order and keep three states, unset, false and true, so one vector
// comparison checks the number of chapters, their order and the difference between "not on disk"
// and "not looked up".
std::vector<std::optional<bool>> flagsOf(const BookDetailResponse& detail) {
  std::vector<std::optional<bool>> flags;
  for (const ChapterInfo& c : detail.chapterInfos) flags.push_back(c.downloaded);
  return flags;
}

// The stream is taken by value, so it lives in this coroutine's frame across the suspensions. A
// failure inside the stream leaves through co_await begin() or ++it, and the values gathered until
// then are lost; a test that wants values and failure together needs another collector.
QCoro::Task<std::vector<BookDetailResponse>> collectBooks(QCoro::AsyncGenerator<BookDetailResponse> stream) {
  std::vector<BookDetailResponse> values;
  for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) values.push_back(*it);
  co_return values;
}

// The fixture opens a real database file in a temporary folder, so the repositories run their own
// queries, while HTTP requests go to the sample service of the base class, whose log shows whether
// an answer came from the tables or from the network.
class BookChapterTest : public RepositoryTest {
 protected:
  // The base is set up first and torn down last. The database is opened before the configuration
  // service is created, and TearDown undoes the two in the opposite order.
  void SetUp() override {
    RepositoryTest::SetUp();
    // Lifetimes pass only through Clock::advance: a busy machine cannot age a cached row.
    platform::Clock::setScale(1e-4);
    // A failed assertion in SetUp skips the test body, but TearDown still runs and closes the
    // database.
    ASSERT_TRUE(folder.isValid());
    await(LocalDatabase::init(folder.filePath(q("my_database.db"))));
    await(platform::Services::putAsync(ConfigService::create()));
    QCoreApplication::processEvents();  // the first connectivity answer
  }
  // The services are dropped while the database is still open, and the file is closed before the
  // fixture's members are destroyed, which is when the temporary folder is deleted.
  void TearDown() override {
    platform::Services::reset();
    await(LocalDatabase::close());
    RepositoryTest::TearDown();
  }

  // This is the base path written into the chapter rows. The folder is not created here, since the
  // tests compare paths and counts and read no file contents.
  QString downloads() const { return folder.filePath(q("comic")); }

  // A chapter of `status` with its files in the table (the files themselves need not exist).
  void storeChapter(const QString& bookId, const QString& chapterId, qint64 status, QStringList files = {},
                    qint64 size = 0, qint64 sort = 0) {
    // The status is given as a plain number and cast here, so that the tables of the tests can
    // list values directly: 0 waiting, 1 running, 2 stopped by the network, 3 done, 4 failed.
    await(DatabaseService::insert(LocalChatper{.chapterId = chapterId,
                                               .chatperName = chapterId + q(" name"),
                                               .bookId = bookId,
                                               .basePath = downloads(),
                                               .status = static_cast<DownloadStatus>(status),
                                               .size = size,
                                               .sort = sort}));
    // Braced initializers are evaluated from left to right, so ++order takes effect before the
    // size is computed: the first file gets sort 1 and size 100, the second sort 2 and size 200.
    // Moving the size above the sort would shift these numbers, which the disk test relies on.
    qint64 order = 0;
    for (const QString& name : files)
      await(DatabaseService::insert(LocalResources{.chapterId = chapterId,
                                                   .bookId = bookId,
                                                   .fileName = name,
                                                   .sort = ++order,
                                                   .size = 100 * order,
                                                   .mediaType = 0,
                                                   .width = 640,
                                                   .encType = 0,
                                                   .height = 960}));
  }

  // As a member it is in place before SetUp waits for the first connectivity answer, and it stays
  // until TearDown has finished.
  testing_support::ScopedFakeMachine machine;
  // The test framework builds a new fixture for each test, so no rows pass from one test to the
  // next.
  QTemporaryDir folder;
};

// The setting is changed between the calls and the request body is compared as text, which pins
// the key order and the number form of the setting along with the values.
TEST_F(BookChapterTest, ObtainingResourcesSendsTheSettingAndTheScreenAndKeepsTheCode) {
  signIn();
  struct Row {
    bool autoPurchases;
    const char* chapterId;
    qint64 code;
    qsizetype files;
  };
  // 200104 is locked: bought on the way with the setting on, refused without it.
  const std::vector<Row> rows = {{false, "200101", 200, 1}, {false, "200104", 600, 0}, {true, "200104", 200, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.chapterId) + (row.autoPurchases ? " automatic" : " by hand"));
    // The log is emptied per row so that the request read back below belongs to this row and not
    // to an earlier one.
    service.clearLog();
    // The repository takes no argument for automatic purchases: it reads the setting when the call
    // is made, so the setting must be in place first.
    ConfigService::to().setAutoPurchases(row.autoPurchases);
    const RepoOutcome<ChapterFiles> outcome = run(ChapterRepository::obtainingResources(q("2001"), q(row.chapterId)));
    // A locked chapter is still a value: code 600 with an empty file list reaches the caller, who
    // has to look at the code before using the files.
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->code, row.code);
    EXPECT_EQ(outcome.value->data.size(), row.files);

    const sample::LoggedRequest sent = only("/portal/obtainingResources");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.query, "");
    // The flag goes out as 1 or 0, not as a JSON boolean, and the screen record follows it as a
    // nested object.
    EXPECT_EQ(sent.body, std::string(R"({"bookId":"2001","chapterId":")") + row.chapterId + R"(","autoPurchases":)" +
                             (row.autoPurchases ? "1" : "0") + R"(,"screenParamsVO":)" + kScreen + "}");
    EXPECT_FALSE(sent.hasHeader("device"));
  }

  // The catalogue's files as the service names them.
  const RepoOutcome<ChapterFiles> comic = run(ChapterRepository::obtainingResources(q("1001"), q("100102")));
  ASSERT_TRUE(comic.value);
  ASSERT_EQ(comic.value->data.size(), 4);
  EXPECT_EQ(comic.value->message, q("success"));
  // A file described by the service arrives with ifDownloaded false, where one answered from the
  // tables has it true. Its url ends in book id, chapter id and file name.
  const ObtainingResourcesResponse& first = comic.value->data.front();
  EXPECT_EQ(first.encType, 1);
  EXPECT_EQ(first.sort, 1);
  EXPECT_FALSE(first.ifDownloaded);
  EXPECT_TRUE(first.url->endsWith(q("/files/1001/100102/") + *first.fileName)) << first.url->toStdString();
}

// The shape of the data decides, not the code. Missing data and an empty list both become an empty
// file list with the code kept, while data of another shape is refused.
TEST_F(BookChapterTest, ObtainingResourcesReadsEveryAnswerShape) {
  struct Row {
    const char* what;
    sample::CannedAnswer answer;
    std::optional<qint64> code;  // none: the call fails
    bool refused;
  };
  // A failure code without data is still a value, here 501. In the fifth row a single file without
  // its size is enough to refuse the whole answer, so the caller gets no partial list.
  const std::vector<Row> rows = {
      {"no data under a failure code", sample::canned::code(501), 501, false},
      {"no data", sample::canned::noData(), 200, false},
      {"an empty list", sample::canned::envelope(200, "[]"), 200, false},
      {"an object", sample::canned::envelope(200, "{}"), std::nullopt, true},
      {"a file without its size", sample::canned::envelope(200, R"([{"url":"u","fileName":"f"}])"), std::nullopt, true},
      {"plain text", sample::canned::plainText(), std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service.setAnswer("/portal/obtainingResources", row.answer);
    const RepoOutcome<ChapterFiles> outcome = run(ChapterRepository::obtainingResources(q("2001"), q("200101")));
    EXPECT_EQ(outcome.refused.has_value(), row.refused);
    // Presence is asserted before the value is read below, and a refused row leaves the loop turn
    // early because it has nothing more to check.
    ASSERT_EQ(outcome.value.has_value(), row.code.has_value());
    if (!row.code) continue;
    EXPECT_EQ(outcome.value->code, *row.code);
    EXPECT_TRUE(outcome.value->data.isEmpty());
  }

  // A transport failure reaches the caller, and the request carried no tips.
  service.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Status, 502});
  // The plain text answer of the last row is still set for this path, yet the fault wins: the
  // outcome is a transport failure with status 502 and not a refusal.
  const RepoOutcome<ChapterFiles> failed = run(ChapterRepository::obtainingResources(q("2001"), q("200101")));
  ASSERT_TRUE(failed.transport);
  EXPECT_EQ(failed.transport->status(), 502);
  // The optional has to hold a list before the list may be empty: the failure did raise an event,
  // and that event names no tip kinds.
  const std::optional<QList<ErrorEntity>> tips = tipsOfLastEvent();
  ASSERT_TRUE(tips);
  EXPECT_TRUE(tips->isEmpty());
}

// The sample service is reachable for most of this test, so an empty request log proves that the
// tables were preferred and not merely used as a fallback.
TEST_F(BookChapterTest, OnlyAChapterThatIsDoneIsReadFromDisk) {
  signIn();
  // Free or owned chapters of another book, each in a state short of done.
  const std::vector<std::pair<qint64, const char*>> unfinished = {
      {0, "100101"}, {1, "100102"}, {2, "100106"}, {4, "100103"}};
  // These chapters have a file row too. Their status alone has to keep them from being answered
  // locally.
  for (const auto& [status, chapterId] : unfinished) storeChapter(q("1001"), q(chapterId), status, {q("1.png")});
  storeChapter(q("2001"), q("200103"), 3, {q("200103.txt"), q("extra.txt")});

  // Status 3 with two file rows is answered from the tables. The local answer carries code 200 and
  // "success" as a remote one does, so a reader handles both alike.
  const RepoOutcome<ChapterFiles> local = run(ChapterRepository::loadRepository(q("2001"), q("200103")));
  ASSERT_TRUE(local.value);
  EXPECT_TRUE(service.requestsTo("/portal/obtainingResources").empty()) << "online, yet not asked";
  EXPECT_EQ(local.value->code, 200);
  EXPECT_EQ(local.value->message, q("success"));
  ASSERT_EQ(local.value->data.size(), 2);
  // The path is built from the row's base path, then book id, chapter id and file name, for
  // example comic/2001/200103/extra.txt below the temporary folder.
  const QString dir = QDir(downloads()).filePath(q("2001/200103"));
  EXPECT_EQ(local.value->data[0].url, QDir(dir).filePath(q("200103.txt")));
  EXPECT_EQ(local.value->data[1].url, QDir(dir).filePath(q("extra.txt")));
  // The second file was stored with sort 2 and size 100 * 2 = 200, and both numbers come back
  // unchanged.
  EXPECT_EQ(local.value->data[1].sort, 2);
  EXPECT_EQ(local.value->data[1].size, 200);
  EXPECT_TRUE(local.value->data[0].ifDownloaded);

  // Waiting, running, stopped by the network or failed: the service answers.
  for (const auto& [status, chapterId] : unfinished) {
    SCOPED_TRACE(status);
    service.clearLog();
    const RepoOutcome<ChapterFiles> remote = run(ChapterRepository::loadRepository(q("1001"), q(chapterId)));
    ASSERT_TRUE(remote.value);
    EXPECT_EQ(remote.value->code, 200);
    const std::string body = only("/portal/obtainingResources").body;
    // A fragment of the body is enough here, since the full text of this request is pinned in the
    // first test.
    EXPECT_NE(body.find(std::string(R"("chapterId":")") + chapterId + '"'), std::string::npos) << body;
    ASSERT_FALSE(remote.value->data.isEmpty());
    EXPECT_FALSE(remote.value->data[0].ifDownloaded);
  }

  // Not on disk and not reachable: the failure reaches the reader.
  service.setFault("api0", "/portal/obtainingResources", {sample::FaultKind::Status, 503});
  // Chapter 200101 has no row, so it needs the service and meets the 503. Chapter 200103 under the
  // same fault still gives its value.
  EXPECT_TRUE(run(ChapterRepository::loadRepository(q("2001"), q("200101"))).transport);
  EXPECT_TRUE(run(ChapterRepository::loadRepository(q("2001"), q("200103"))).value) << "on disk needs no network";
}

// Ids and file names become parts of a path, so a part that is empty, holds a separator or climbs
// out of the folder makes the whole load throw.
TEST_F(BookChapterTest, IdsAndFileNamesThatLeaveTheFolderAreRefused) {
  struct Row {
    const char* bookId;
    const char* chapterId;
    const char* fileName;
  };
  // Three rows break the book id, three the chapter id and five the file name. The other two parts
  // are plain in each row, so the throw can be put down to the one bad part. The last row holds
  // backslashes, which are refused as separators as well.
  const std::vector<Row> rows = {
      {"../x", "c", "f.png"}, {"a/b", "c", "f.png"}, {"", "c", "f.png"},          {"b", "../x", "f.png"},
      {"b", "a/b", "f.png"},  {"b", "", "f.png"},    {"b", "c", "../x"},          {"b", "c", "a/b"},
      {"b", "c", ""},         {"b", "c", "/etc/x"},  {"b", "c", "..\\..\\x.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.bookId) + " | " + row.chapterId + " | " + row.fileName);
    // A record with no field set serves as the example for the whole table, so the rows of the
    // previous turn do not mix with this one.
    await(DatabaseService::remove(LocalChatper{}));
    await(DatabaseService::remove(LocalResources{}));
    // Status 3 sends the load to the tables, where the names are checked. The plain file is stored
    // first, so one bad name after a good one still has to refuse the chapter.
    storeChapter(q(row.bookId), q(row.chapterId), 3, {q("good.png"), q(row.fileName)});
    // The call goes through await and not through run, so FileError reaches EXPECT_THROW directly.
    EXPECT_THROW(await(ChapterRepository::loadRepository(q(row.bookId), q(row.chapterId))), FileError);
  }
  // A refused name does not turn into a question to the service: the error is final for that call.
  EXPECT_TRUE(service.requestsTo("/portal/obtainingResources").empty());

  await(DatabaseService::remove(LocalChatper{}));
  await(DatabaseService::remove(LocalResources{}));
  // A leading dot and a space are no reason to refuse, so the check must not be tightened to
  // letters and digits.
  storeChapter(q("b"), q("c"), 3, {q("good.png"), q(".hidden"), q("two words.txt")});
  EXPECT_EQ(await(ChapterRepository::loadRepository(q("b"), q("c"))).data.size(), 3) << "plain names pass";
}

// A chapter counts as on disk when its row has status 3 and belongs to the same book. Both
// conditions have a row here that breaks them.
TEST_F(BookChapterTest, DetailsMarkExactlyTheChaptersOnDisk) {
  signIn();
  storeChapter(q("2001"), q("200102"), 3);
  storeChapter(q("2001"), q("200104"), 3);
  storeChapter(q("2001"), q("200105"), 1);
  storeChapter(q("1001"), q("200101"), 3);  // another book's row under a clashing id

  const BookDetail detail = await(BookRepository::remoteBookDetailFuture(q("2001")));
  EXPECT_EQ(detail.code, 200);
  EXPECT_EQ(detail.data.title, q("青石记"));
  // The second and fourth chapters, 200102 and 200104, are done. 200105 is still running, and the
  // row for 200101 belongs to book 1001, so both stay false.
  EXPECT_EQ(flagsOf(detail.data), (std::vector<std::optional<bool>>{false, true, false, true, false}));
  const sample::LoggedRequest sent = only("/portal/bookDetail");
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.query, "bookId=2001");
  EXPECT_EQ(sent.header("token").empty(), false);

  // A book with nothing on disk keeps the flags unset.
  const BookDetail other = await(BookRepository::remoteBookDetailFuture(q("4001")));
  // Unset is not false: once a book has a finished chapter its other chapters are marked false,
  // but without one no chapter is marked at all.
  EXPECT_EQ(flagsOf(other.data), (std::vector<std::optional<bool>>(3, std::nullopt)));

  // The running chapter 200105 is left out of the set, and a book without rows gives an empty set
  // instead of a failure.
  EXPECT_EQ(await(BookRepository::findDownloadChapterId(q("2001"))), (QSet<QString>{q("200102"), q("200104")}));
  EXPECT_TRUE(await(BookRepository::findDownloadChapterId(q("3001"))).isEmpty());
}

TEST_F(BookChapterTest, DetailsComeFromTheCacheWhenTheNetworkFails) {
  storeChapter(q("2001"), q("200101"), 3);
  // This call does two jobs: it delivers the detail and leaves the row in the response cache that
  // the rest of the test reads.
  const BookDetail fresh = await(BookRepository::remoteBookDetailFuture(q("2001")));
  ASSERT_EQ(fresh.code, 200);

  // The stored answer within the hour: the stream delivers it once and asks nothing.
  service.clearLog();
  const std::vector<BookDetailResponse> streamed = await(collectBooks(BookRepository::bookDetailStream(q("2001"))));
  ASSERT_EQ(streamed.size(), 1u);
  // Equality covers the download flags as well, so the stream marks a stored answer as the direct
  // call marks a fresh one.
  EXPECT_EQ(streamed[0], fresh.data);
  EXPECT_TRUE(service.requestsTo("/portal/bookDetail").empty());

  // A failing network falls back on the stored answer, marked by what is on disk now.
  storeChapter(q("2001"), q("200102"), 3);
  service.setFault("api0", "/portal/bookDetail", {sample::FaultKind::Status, 500});
  const BookDetail fallback = await(BookRepository::remoteBookDetailFuture(q("2001")));
  EXPECT_EQ(fallback.code, 200);
  // 200102 was finished after the answer had been stored, yet it is marked. The flags are
  // therefore worked out on reading and not taken from the cached answer.
  EXPECT_EQ(flagsOf(fallback.data), (std::vector<std::optional<bool>>{true, true, false, false, false}));
  // The caller gets a value, but the failed request has still raised its event with the transport
  // tips, so the user can be told.
  const std::optional<QList<ErrorEntity>> tips = tipsOfLastEvent();
  ASSERT_TRUE(tips);
  EXPECT_EQ(*tips, answer::transportTips());

  // Nothing stored and no network: the failure reaches the caller, from the stream too.
  EXPECT_TRUE(run(BookRepository::remoteBookDetailFuture(q("1001"))).transport);
  service.setFault("api0", "/portal/bookDetail", {sample::FaultKind::Status, 500});
  // With no row for book 1001 the stream has nothing to deliver first, and the failure is thrown
  // while it is being collected.
  EXPECT_THROW(await(collectBooks(BookRepository::bookDetailStream(q("1001")))), HttpFailure);
}

TEST_F(BookChapterTest, TheStreamRefreshesAStaleDetailAndMarksBoth) {
  storeChapter(q("1001"), q("100103"), 3);
  service.setAnswer(
      "/portal/bookDetail",
      sample::canned::envelope(401, R"({"bookId":"1001","title":"old","chapterInfos":[{"chapterId":"100103"}]})"));
  // This call puts the canned envelope into the cache, although its code is 401. Its title and its
  // single chapter make it easy to tell from the service's own answer.
  await(BookRepository::remoteBookDetailFuture(q("1001")));
  // Advancing by exactly the lifetime is enough: a row that has reached this age is already stale.
  platform::Clock::advance(ProxyInterfaceService::kOnlineLifetimeMs);
  // With the canned answer removed, the refresh gets the service's own record of the book.
  service.clearAnswers();
  service.clearLog();

  const std::vector<BookDetailResponse> streamed = await(collectBooks(BookRepository::bookDetailStream(q("1001"))));
  ASSERT_EQ(streamed.size(), 2u);
  EXPECT_EQ(streamed[0].title, q("old")) << "the stored envelope whatever its code";
  EXPECT_EQ(flagsOf(streamed[0]), std::vector<std::optional<bool>>{true});
  EXPECT_EQ(streamed[1].title, q("星港漫游"));
  // The marks are applied to the refreshed value separately: it has six chapters and 100103 is the
  // third, while the stored value had that chapter alone.
  EXPECT_EQ(flagsOf(streamed[1]), (std::vector<std::optional<bool>>{false, false, true, false, false, false}));
  // Two values cost one request, since the first came from the table.
  EXPECT_EQ(only("/portal/bookDetail").query, "bookId=1001");
}

// The calls are asked online, then under a fault, then with data of the wrong shape, to separate
// what falls back on the stored answer from what does not.
TEST_F(BookChapterTest, ChapterListWithSizesGoesThroughTheCache) {
  const BookDetailResponse sized = await(BookRepository::findChapterListCarrySize(q("1001")));
  ASSERT_EQ(sized.chapterInfos.size(), 6);
  // A missing size counts as 0 here and fails the check, so an absent value cannot pass unnoticed.
  for (const ChapterInfo& c : sized.chapterInfos) EXPECT_GT(c.size.value_or(0), 0) << c.chapterId->toStdString();
  const sample::LoggedRequest sent = only("/portal/findChapterListCarrySize");
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.query, "bookId=1001");

  service.setFault("api0", "/portal/findChapterListCarrySize", {sample::FaultKind::Status, 500});
  EXPECT_EQ(await(BookRepository::findChapterListCarrySize(q("1001"))), sized) << "the stored answer";
  EXPECT_EQ(tipsOfLastEvent(), answer::transportTips());

  service.clearFaults();
  service.setAnswer("/portal/findChapterListCarrySize", sample::canned::envelope(200, "[]"));
  // The row from the first call is still stored, but it does not stand in for an answer of the
  // wrong shape. The fallback covers transport failures, and a list where an object is expected is
  // refused.
  EXPECT_TRUE(run(BookRepository::findChapterListCarrySize(q("1001"))).refused);
}

TEST_F(BookChapterTest, LocalDetailsComeFromTheTables) {
  const BookDetail missing = await(BookRepository::localBookDetailFuture(q("i_book_1")));
  // A book without a row is reported through code 500 and an otherwise empty record, not through
  // an exception, so the caller has to check the code.
  EXPECT_EQ(missing, BookDetail{.code = 500});

  await(DatabaseService::insert(LocalBook{.bookId = q("i_book_1"),
                                          .bookName = q("导入的书"),
                                          .bookCover = q("/covers/1.png"),
                                          .bookType = q("2"),
                                          .turnWay = 1,
                                          .remote = 0}));
  // c2 is inserted before c1 although it sorts after it. This lets the check below tell table
  // order from sort order.
  storeChapter(q("i_book_1"), q("c2"), 3, {}, 0, 2);
  storeChapter(q("i_book_1"), q("c1"), 0, {}, 0, 1);
  storeChapter(q("i_book_2"), q("c9"), 3);

  const BookDetail local = await(BookRepository::localBookDetailFuture(q("i_book_1")));
  EXPECT_EQ(local.code, 200);
  // A local detail leaves the message unset, unlike a chapter read from disk, which says
  // "success".
  EXPECT_FALSE(local.message);
  EXPECT_EQ(local.data.title, q("导入的书"));
  EXPECT_EQ(local.data.bookCover, q("/covers/1.png"));
  EXPECT_EQ(local.data.turnWay, 1);
  ASSERT_EQ(local.data.chapterInfos.size(), 2) << "the book's rows only";
  EXPECT_EQ(local.data.chapterInfos[0].chapterId, q("c2")) << "in table order";
  EXPECT_EQ(local.data.chapterInfos[0].chapterName, q("c2 name"));
  // This is c1, still waiting with status 0: the lock state of a local chapter reads as bought
  // even when its download is not done.
  EXPECT_EQ(local.data.chapterInfos[1].lockIconStatus, ChapterLock::bought);
  EXPECT_TRUE(service.requestsTo("/portal/bookDetail").empty());
}

// The sums take in statuses 1, 2 and 3, while the last sort looks at the book's chapters in
// whatever state they are.
TEST_F(BookChapterTest, DownloadSumsAndTheLastSort) {
  struct Row {
    const char* what;
    std::vector<std::pair<qint64, qint64>> chapters;  // status, size
    std::optional<qint64> count;
    std::optional<qint64> size;
    std::optional<qint64> lastSort;
  };
  // In the last row 10 + 20 + 30 gives 60 over three chapters, and the waiting chapter and the one
  // with status -1 add nothing, yet the last sort is 5. With nothing to add up the count is 0 but
  // the size is unset, so the two need different handling.
  const std::vector<Row> rows = {
      {"no chapters", {}, 0, std::nullopt, std::nullopt},
      {"waiting and failed only", {{0, 10}, {4, 20}}, 0, std::nullopt, 2},
      {"running, network error and done", {{1, 10}, {2, 20}, {3, 30}, {0, 40}, {-1, 50}}, 3, 60, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    await(DatabaseService::remove(LocalChatper{}));
    qint64 sort = 0;
    for (const auto& [status, size] : row.chapters) {
      ++sort;
      storeChapter(q("b"), q("c") + QString::number(sort), status, {}, size, sort);
    }
    // This chapter is done, large and has sort 99. Without the filter on the book it would show up
    // in the count, the size and the last sort.
    storeChapter(q("other"), q("x"), 3, {}, 1000, 99);
    const std::optional<DownlodBookViewModle> sums = await(ChapterRepository::sumDownloadCountAndSize(q("b")));
    // The record is present even for a book without chapters; what may be missing are the fields
    // inside it.
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->count, row.count);
    EXPECT_EQ(sums->size, row.size);
    EXPECT_EQ(await(ChapterRepository::findSortChapter(q("b"))), row.lastSort);
  }
}

}  // namespace
