// The comic image cache against the sample service: unscrambling as bodies
// stream in, the download queue, shared downloads, caching headers and
// revalidation, failures, and the store's clean-up on the injectable clock.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include "comic_test_routes.h"
#include "media.h"
#include "pages/comic/cache/cache_store.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/cache/transport_unscrambler.h"
#include "platform/clock.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/small_disk.h"

namespace {

using testing_support::spinUntil;

// A zero byte xored with this value becomes the value itself, so bodies of zeros show exactly
// which bytes were touched.
constexpr unsigned char kX = build_settings::kImageXor;

// The sizes 1023, 1024 and 1025 put the marks just before, on and just after a chunk's edge. In
// 5000 bytes the marks are 0, 1024, 2048, 3072 and 4096.
TEST(TransportUnscrambler, ChangesExactlyEveryKilobyteWhateverTheChunks) {
  const QByteArray plain(5000, '\0');
  for (const qsizetype chunk : {qsizetype{1}, qsizetype{700}, qsizetype{1023}, qsizetype{1024}, qsizetype{1025},
                                qsizetype{3000}, qsizetype{5000}}) {
    QByteArray body = plain;
    TransportUnscrambler u;
    // The unscrambler counts its offset on from one call to the next, so one object serves one
    // body and takes the chunks in order. The last chunk is cut to what is left: with 700 it
    // starts at 4900 and holds 100 bytes.
    for (qsizetype at = 0; at < body.size(); at += chunk) u.apply(body.data() + at, std::min(chunk, body.size() - at));
    for (qsizetype i = 0; i < body.size(); ++i) {
      const unsigned char expected = i % 1024 == 0 ? kX : 0;
      ASSERT_EQ(static_cast<unsigned char>(body[i]), expected) << "chunk " << chunk << " byte " << i;
    }
  }
}

TEST(TransportUnscrambler, ChunksOf700ChangeTheBytesAtTheirOwnOffsets) {
  std::vector<QByteArray> chunks(3, QByteArray(700, '\0'));
  TransportUnscrambler u;
  for (QByteArray& c : chunks) u.apply(c);
  // Pairs of chunk and index within it: 1024 is 700 + 324 and 2048 is 1400 + 648. The next mark,
  // 3072, lies past the 2100 bytes sent.
  const std::vector<std::pair<int, int>> changed = {{0, 0}, {1, 324}, {2, 648}};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 700; ++i) {
      const bool expected = std::find(changed.begin(), changed.end(), std::pair{c, i}) != changed.end();
      EXPECT_EQ(chunks[c][i] != 0, expected) << c << "/" << i;
    }
}

// A max-age wins over Expires, and no-store wins over a max-age beside it. An unreadable date
// makes the answer stale at once, while no header at all gives it seven days. Header seconds
// become milliseconds: max-age=60 adds 60'000 to now.
TEST(CachingHeaders, ValidityTable) {
  const qint64 now = 1'700'000'000'000;
  struct Case {
    const char* cacheControl;
    const char* expires;
    qint64 validTill;
  } cases[] = {
      {"max-age=60", "", now + 60'000},
      {"public, max-age=3600", "", now + 3'600'000},
      {"no-cache", "", now},
      {"no-store, max-age=60", "", now},
      {"max-age=0", "", now},
      {"", "Thu, 01 Jan 2037 00:00:00 GMT", 2114380800000},
      {"max-age=10", "Thu, 01 Jan 2037 00:00:00 GMT", now + 10'000},
      {"", "not a date", now},
      {"", "", now + 7LL * 24 * 3600 * 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(validTillFromHeaders(c.cacheControl, c.expires, now), c.validTill) << c.cacheControl << "|" << c.expires;
}

// The type is matched without regard to case and without its parameters, and a type outside the
// table becomes .file. Text from the header therefore does not reach a file name.
TEST(CachingHeaders, ExtensionComesFromTheFixedTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"image/png", ".png"},  {"IMAGE/JPEG", ".jpg"}, {"image/webp; q=1", ".webp"}, {"image/png/../../evil", ".file"},
      {"text/html", ".file"}, {"", ".file"},
  };
  for (const auto& [type, ext] : cases) EXPECT_EQ(extensionOfContentType(type), QString(ext)) << type;
}

// Runs a real cache against the local sample service. The cache is declared last and so destroyed
// first, while the service and the folder it works with still exist.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(service.start());
    cache = std::make_unique<MyCacheManager>(folder.path() + "/customCacheKey");
  }
  // An assertion may leave a test before it opens the gate itself. Opening it here keeps requests
  // from staying held while the fixture is taken down.
  void TearDown() override { sample::imageGate(service).open(); }

  QString url(const std::string& path) const {
    return QString::fromStdString(service.root("static") + (path.starts_with('/') ? path.substr(1) : path));
  }

  // Every event of one stream, until it closes.
  struct Events {
    std::vector<CachedFileInfo> files;
    std::vector<DownloadProgress> progress;
    std::vector<CacheFailure> failures;
    bool closed = false;
  };
  // Each slot holds its own share of the events, so they live as long as the connections do, even
  // when the caller lets its pointer go. Connect right after getFileStream, before the event loop
  // runs, or the first events could be missed.
  std::shared_ptr<Events> listen(FileStream* stream) {
    auto events = std::make_shared<Events>();
    QObject::connect(stream, &FileStream::file, [events](const CachedFileInfo& f) { events->files.push_back(f); });
    QObject::connect(stream, &FileStream::progress,
                     [events](const DownloadProgress& p) { events->progress.push_back(p); });
    QObject::connect(stream, &FileStream::failed, [events](const CacheFailure& e) { events->failures.push_back(e); });
    QObject::connect(stream, &FileStream::closed, [events] { events->closed = true; });
    return events;
  }
  // Runs the event loop until the stream closes. A time-out is recorded as a failure but does not
  // stop the test, so callers still assert how many files came before they use the first.
  std::shared_ptr<Events> fetch(const QString& u, const QString& key, const CacheHeaders& headers = {}) {
    auto events = listen(cache->getFileStream(u, key, headers));
    EXPECT_TRUE(spinUntil([&] { return events->closed; }));
    return events;
  }
  // An unreadable file gives an empty array, which fails a comparison with a picture's bytes
  // rather than ending the test here.
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The path is compared without its query, so a fetch of "x.png?maxAge=60" counts for "x.png".
  size_t requestsTo(const std::string& path) {
    size_t n = 0;
    for (const auto& r : service.requests())
      if (r.path == path) ++n;
    return n;
  }

  QTemporaryDir folder;
  sample::SampleService service;
  std::unique_ptr<MyCacheManager> cache;
};

// The cache undoes the scrambling for encType "1" and no other case here: with "2" or no header
// the body is stored just as it came.
TEST_F(ImageCacheTest, ScrambledBodiesAreStoredPlainOnlyForEncTypeOne) {
  const std::string path = "/comic/image/40x30-4n.png";
  const QByteArray plain = QByteArray::fromStdString(sample::comicTestImage("40x30-4n.png"));
  ASSERT_GT(plain.size(), 3000);
  QByteArray scrambled = plain;
  // Xor is its own inverse, so the call that unscrambles a body also scrambles a plain one.
  TransportUnscrambler::applyWhole(scrambled);
  // Small chunks, so that the kilobyte marks fall inside chunks and across them.
  service.setFault("static", path, {sample::FaultKind::Drip, 1});
  struct Case {
    const char* encType;
    QByteArray stored;
  } cases[] = {{"1", plain}, {"2", scrambled}, {nullptr, scrambled}};
  int n = 0;
  for (const Case& c : cases) {
    CacheHeaders headers;
    if (c.encType) headers.insert("encType", c.encType);
    // The three cases fetch the same address, so each needs its own key. With a shared key the
    // second case would be given the file stored by the first.
    const auto events = fetch(url(path + "?enc=1"), QString("9001-100102-%1").arg(++n), headers);
    ASSERT_EQ(events->files.size(), 1u) << c.encType;
    EXPECT_TRUE(events->failures.empty());
    EXPECT_EQ(read(events->files[0].path), c.stored) << (c.encType ? c.encType : "none");
    EXPECT_TRUE(events->files[0].path.endsWith(".png")) << events->files[0].path.toStdString();
    ASSERT_FALSE(events->progress.empty());
    // Unscrambling changes bytes but not their number, so the progress ends at the plain size in
    // each case.
    EXPECT_EQ(events->progress.back().downloaded, plain.size());
    EXPECT_EQ(events->progress.back().totalSize.value_or(-1), plain.size());
  }
  // The header steers the cache and is also sent on to the server.
  EXPECT_EQ(service.requestsTo(path)[0].header("encType"), "1");
}

TEST_F(ImageCacheTest, BodiesWrittenAtOnceAreEachWholeAndUnscrambledWhenTheirFileIsGiven) {
  // Ten large bodies written side by side off the interface thread: a file given
  // before its last chunk is on disk, or chunks of two bodies mixed, would show here.
  std::vector<std::pair<std::string, std::shared_ptr<Events>>> all;
  // Ten is as many downloads as the cache runs at once, so none of these has to wait for another
  // and their writes can overlap.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "256x256-" + std::to_string(i + 20) + "n.png";
    all.emplace_back(name, listen(cache->getFileStream(url("/comic/image/" + name + "?enc=1"), QString("big-%1").arg(i),
                                                       {{"encType", "1"}})));
  }
  ASSERT_TRUE(spinUntil([&] { return std::all_of(all.begin(), all.end(), [](auto& e) { return e.second->closed; }); }));
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [name, events] = all[i];
    ASSERT_EQ(events->files.size(), 1u) << name;
    const QByteArray plain = QByteArray::fromStdString(sample::comicTestImage(name));
    ASSERT_GT(plain.size(), 100'000);
    // Compared inside EXPECT_TRUE, so a mismatch prints the name and not two bodies of over
    // 100'000 bytes.
    EXPECT_TRUE(read(events->files[0].path) == plain) << name;
    EXPECT_EQ(cache->store().record(QString("big-%1").arg(i))->length, plain.size());
  }
  // A body under way lies in a .part file. None may be left once the streams have closed.
  EXPECT_TRUE(QDir(cache->store().folder()).entryList({"*.part"}, QDir::Files).isEmpty());
}

TEST_F(ImageCacheTest, ACacheFileThatCannotBeWrittenEndsTheDownloadWithAFileFailure) {
  // The cache made this folder when it was built. With the folder gone the server still answers
  // well, but the body has nowhere to go, so the failure is of kind file and not of the network.
  ASSERT_TRUE(QDir(cache->store().folder()).removeRecursively());
  const auto events = fetch(url("/comic/image/256x256-3n.png"), "k");
  EXPECT_TRUE(events->files.empty());
  ASSERT_EQ(events->failures.size(), 1u);
  EXPECT_EQ(events->failures[0].kind, CacheFailure::Kind::file);
  EXPECT_FALSE(cache->store().record("k").has_value());
}

// The gate holds each request on the server, so the first ten downloads stay under way and the
// queue can be looked at while it stands still.
TEST_F(ImageCacheTest, AtMostTenDownloadsRunAndTheRestWaitInOrder) {
  std::vector<std::shared_ptr<Events>> all;
  for (int i = 0; i < 12; ++i)
    all.push_back(
        listen(cache->getFileStream(url("/comic/gate/g" + std::to_string(i) + ".png"), QString("k%1").arg(i))));
  auto& gate = sample::imageGate(service);
  // Ten requests held at the server mean that ten downloads have really started. Of the twelve
  // asked for, two are then left in the queue.
  ASSERT_TRUE(spinUntil([&] { return gate.stats().waiting == 10; }));
  EXPECT_EQ(cache->webHelper().running(), 10);
  EXPECT_EQ(cache->webHelper().waiting(), 2);
  gate.open();
  ASSERT_TRUE(spinUntil([&] { return std::all_of(all.begin(), all.end(), [](auto& e) { return e->closed; }); }));
  for (const auto& e : all) {
    EXPECT_EQ(e->files.size(), 1u);
    EXPECT_TRUE(e->failures.empty());
  }
  // The peaks seen by the server and by the helper cover the whole run, also the moments when a
  // finished download makes room for a waiting one.
  EXPECT_EQ(gate.stats().maxWaiting, 10);
  EXPECT_EQ(cache->webHelper().mostRunning(), 10);
  EXPECT_EQ(cache->webHelper().running(), 0);
}

TEST_F(ImageCacheTest, RequestsForOneKeyShareOneDownloadAndLaterOnesTakeTheFile) {
  const std::string path = "/comic/gate/shared.png";
  auto first = listen(cache->getFileStream(url(path), "9001-100101-1"));
  auto& gate = sample::imageGate(service);
  // The second call has to come while the first download is under way. Waiting until its request
  // is held at the gate makes sure of that.
  ASSERT_TRUE(spinUntil([&] { return gate.stats().waiting == 1; }));
  auto second = listen(cache->getFileStream(url(path), "9001-100101-1"));
  gate.open();
  ASSERT_TRUE(spinUntil([&] { return first->closed && second->closed; }));
  ASSERT_EQ(first->files.size(), 1u);
  ASSERT_EQ(second->files.size(), 1u);
  EXPECT_EQ(first->files[0].path, second->files[0].path);
  EXPECT_EQ(requestsTo(path), 1u);

  const auto later = fetch(url(path), "9001-100101-1");
  ASSERT_EQ(later->files.size(), 1u);
  // A request made after the download is answered from the stored file, which is still valid, so
  // the server's count stays at one.
  EXPECT_FALSE(later->files[0].fromNetwork);
  EXPECT_EQ(later->files[0].path, first->files[0].path);
  EXPECT_EQ(requestsTo(path), 1u);
}

// A stale file is given at once and then checked with the server by its entity tag. A 304 keeps
// the file and its tag and only renews the time it is valid.
TEST_F(ImageCacheTest, AStaleFileIsRevalidatedAndA304KeepsIt) {
  const std::string path = "/comic/image/120x160-2.jpg";
  const QString u = url(path + "?maxAge=60");
  const auto first = fetch(u, "k");
  ASSERT_EQ(first->files.size(), 1u);
  const CacheRecord before = *cache->store().record("k");
  EXPECT_FALSE(before.eTag.isEmpty());
  EXPECT_TRUE(before.relativePath.endsWith(".jpg"));

  // Still valid: no request.
  fetch(u, "k");
  EXPECT_EQ(requestsTo(path), 1u);

  // One second past the max-age of 60, on the test's clock, so nothing has to wait.
  platform::Clock::advance(61'000);
  const auto again = fetch(u, "k");
  ASSERT_EQ(again->files.size(), 2u);  // the cached file, then the revalidated one
  EXPECT_FALSE(again->files[0].fromNetwork);
  EXPECT_TRUE(again->files[1].fromNetwork);
  // A 304 brings no body, so there is no download to report progress on.
  EXPECT_TRUE(again->progress.empty());
  const auto sent = service.requestsTo(path);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].header("If-None-Match"), before.eTag.toStdString());
  const CacheRecord after = *cache->store().record("k");
  EXPECT_EQ(after.relativePath, before.relativePath);
  EXPECT_EQ(after.eTag, before.eTag);
  // The new validity counts from the second answer. The clock moved 61'000 on between the two, so
  // the end of validity moves by at least that much.
  EXPECT_GT(after.validTillMs, before.validTillMs + 60'000);
  EXPECT_TRUE(QFile::exists(again->files[1].path));
}

// Both rounds first store a file, then let it go stale and have the server refuse the next
// request. The stale file is given in both: a 500 after it stays silent and keeps the entry, a 404
// is reported and drops it.
TEST_F(ImageCacheTest, AfterACachedFileOnlyA404IsReportedAndItRemovesTheEntry) {
  const std::string path = "/comic/image/100x100-3.png";
  for (const int status : {500, 404}) {
    const QString key = QString("k%1").arg(status);
    ASSERT_EQ(fetch(url(path + "?maxAge=1"), key)->files.size(), 1u);
    service.setFault("static", path, {sample::FaultKind::Status, status});
    platform::Clock::advance(2'000);
    const auto events = fetch(url(path + "?maxAge=1"), key);
    // Cleared before the assertions, because the next round's first fetch needs the picture and
    // not the fault.
    service.clearFaults();
    ASSERT_EQ(events->files.size(), 1u) << status;
    if (status == 404) {
      ASSERT_EQ(events->failures.size(), 1u);
      EXPECT_TRUE(events->failures[0].isStatus(404));
      EXPECT_EQ(events->failures[0].message, "Invalid statusCode: 404");
      EXPECT_FALSE(cache->store().record(key).has_value());
      // The file given a moment ago is gone from the disk by the time the stream closes, so a
      // receiver that reads it late finds nothing.
      EXPECT_FALSE(QFile::exists(events->files[0].path));
    } else {
      EXPECT_TRUE(events->failures.empty());
      EXPECT_TRUE(cache->store().record(key).has_value());
    }
  }
}

// Three ways to fail, each with its own kind: a body that does not arrive whole, a refusing
// status, and a port where nothing listens. Only the second carries a status number.
TEST_F(ImageCacheTest, FailuresWithoutACachedFileLeaveNothingBehind) {
  struct Case {
    QString url;
    CacheFailure::Kind kind;
    std::optional<int> status;
  } cases[] = {
      {url("/comic/truncated/t.png"), CacheFailure::Kind::client, std::nullopt},
      {url("/comic/image/nothing.png"), CacheFailure::Kind::status, 404},
      {"http://127.0.0.1:1/refused.png", CacheFailure::Kind::socket, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto events = fetch(c.url, c.url);
    EXPECT_TRUE(events->files.empty()) << c.url.toStdString();
    ASSERT_EQ(events->failures.size(), 1u) << c.url.toStdString();
    EXPECT_EQ(events->failures[0].kind, c.kind) << c.url.toStdString();
    EXPECT_EQ(events->failures[0].status, c.status);
    EXPECT_FALSE(cache->store().record(c.url).has_value());
  }
  // A dropped part file is removed on the writers' thread, after the failure is told.
  EXPECT_TRUE(spinUntil([&] { return QDir(cache->store().folder()).entryList(QDir::Files).isEmpty(); }));
}

TEST_F(ImageCacheTest, TheExtensionNeverComesFromTheServersText) {
  // The query asks the service for a content type with "../" in it. The file must get the
  // extension .file and still lie directly in the store's folder.
  const auto events = fetch(url("/comic/image/50x50-1.png?type=image/png/../../../x"), "k");
  ASSERT_EQ(events->files.size(), 1u);
  EXPECT_TRUE(events->files[0].path.endsWith(".file"));
  EXPECT_EQ(QFileInfo(events->files[0].path).absolutePath(), QDir(cache->store().folder()).absolutePath());
}

// A record of `key` whose file is in the store's folder.
void putWithFile(CacheStore& store, const QString& key) {
  const QString name = CacheStore::newRelativePath(".png");
  QFile f(store.pathOf(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  // The file is written and closed before its record goes in, so the store does not hold a record
  // without its file. The numbers are the same for each key, so an age order among records does
  // not come from here.
  store.put(CacheRecord{"u", key, name, 0, {}, 1, 0});
}

TEST(CacheStoreCleanUp, DropsUnusedObjectsAfterThirtyDaysAndTheOldestBeyondTheLimit) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/store";
  const auto add = [&](CacheStore& store, const QString& key) {
    putWithFile(store, key);
    // A second between two puts gives the records distinct times, which the choice of the oldest
    // rests on.
    platform::Clock::advance(1000);
  };
  {
    CacheStore store(folder, 3, MyCacheManager::kStalePeriodMs);
    // The limit is three, so putting "d" pushes out "a", the oldest.
    for (const char* key : {"a", "b", "c", "d"}) add(store, key);
    EXPECT_EQ(store.count(), 3);
    EXPECT_FALSE(store.record("a").has_value());
    ASSERT_TRUE(store.retrieve("b").has_value());  // used again: now the newest
    // With "b" just used, the oldest is now "c". It goes, which leaves "b", "d" and "e".
    add(store, "e");
    EXPECT_TRUE(store.record("b").has_value());
    EXPECT_FALSE(store.record("c").has_value());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
  }
  {
    // About five seconds have passed since the first put, so this stops some five seconds short of
    // the stale period for that time. The three records are still there, and taking "e" renews its
    // time.
    platform::Clock::advance(MyCacheManager::kStalePeriodMs - 10'000);
    CacheStore store(folder, 3, MyCacheManager::kStalePeriodMs);
    EXPECT_EQ(store.count(), 3);  // the index outlived the store object
    ASSERT_TRUE(store.retrieve("e").has_value());
  }
  // The 20 seconds more put "b" and "d" past the stale period since their last use, while "e" was
  // used 20 seconds ago. Opening the store again is enough to drop the two with their files.
  platform::Clock::advance(20'000);
  CacheStore store(folder, 3, MyCacheManager::kStalePeriodMs);
  EXPECT_EQ(store.count(), 1);
  EXPECT_TRUE(store.record("e").has_value());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// The index written after a change off the interface thread (its write waits for
// the disk, in the middle of a scroll), and at once by a flush or the store's end:
// the newer records always win.
TEST(CacheStoreIndex, ASaveDueAfterAChangeIsWrittenOffTheInterfaceThreadAndAFlushAfterItWins) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/store";
  // Looks for the quoted key in the index, which lies beside the folder as store.json. An index
  // not yet written counts as not holding it.
  const auto indexHolds = [&](const char* key) {
    QFile index(folder + ".json");
    return index.open(QIODevice::ReadOnly) && index.readAll().contains(QByteArray("\"") + key + "\"");
  };
  // Set on whichever thread writes the index and read on the test's thread, hence atomic.
  std::atomic<QThread*> indexWriter = nullptr;
  testing_support::FaultyDisk disk;
  // Returning 0 lets the write go on. The hook is here only to note which thread writes the index.
  disk.setFault([&](const QString& path, qint64, qint64) {
    if (path.contains(".json")) indexWriter = QThread::currentThread();
    return 0;
  });
  // The save comes due some time after a change. At this scale the test clock passes that time
  // quickly.
  platform::Clock::setScale(1000);
  {
    CacheStore store(folder, 10, MyCacheManager::kStalePeriodMs, nullptr, disk);
    putWithFile(store, "a");
    EXPECT_TRUE(spinUntil([&] { return indexHolds("a"); }));
    EXPECT_NE(indexWriter.load(), QThread::currentThread());
    // A save due, then a flush while it may still be under way.
    putWithFile(store, "b");
    EXPECT_TRUE(spinUntil([&] { return indexHolds("b"); }));
    putWithFile(store, "c");
    store.flush();
    // Checked without spinning: flush has to have written the index before it returns, and on the
    // caller's own thread.
    EXPECT_TRUE(indexHolds("c"));
    EXPECT_EQ(indexWriter.load(), QThread::currentThread());
    // Nothing waits for this one, so it is up to the store's destructor to get it into the index.
    putWithFile(store, "d");
  }
  platform::Clock::reset();
  EXPECT_TRUE(indexHolds("d"));  // written as the store ended
  CacheStore again(folder, 10, MyCacheManager::kStalePeriodMs);
  EXPECT_EQ(again.count(), 4);
}

}  // namespace
