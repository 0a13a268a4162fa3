// The local store's bulk paths: a chapter's file rows written in one batch, and a
// large imported text file cut into parts. Each beside the bare work it wraps.

#include "data/modle/local_resources.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "platform/file_utils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <sqlite3.h>

namespace {

constexpr int kRows = 10000;

// A private HOME, so that Downloads/tmp and the databases are the benchmark's own.
const QTemporaryDir& home() {
  // Runs once, on the first call, which every benchmark here reaches before the store code it
  // times, the two text ones through gbkFile(). The folder lasts until static objects are
  // destroyed at exit.
  static QTemporaryDir dir = [] {
    QTemporaryDir d;
    qputenv("HOME", d.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (d.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (d.path() + QStringLiteral("/.local/share")).toUtf8());
    return d;
  }();
  return dir;
}

template <typename T>
T await(QCoro::Task<T>&& task) {
  // Blocks the caller until the coroutine has finished, with an event loop running meanwhile, so
  // the timed loops can stay plain synchronous code.
  return QCoro::waitFor(std::move(task));
}
void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

std::vector<LocalResources> resourceRows() {
  std::vector<LocalResources> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    // A hundred rows share each chapter, and names are padded to four digits: row 1234 is 1234.jpg
    // in chapter-12, row 7 is 0007.jpg in chapter-0.
    rows.push_back({.chapterId = QStringLiteral("chapter-%1").arg(i / 100),
                    .bookId = QStringLiteral("book-42"),
                    .fileName = QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                    .sort = i,
                    .size = 40000 + i,
                    .mediaType = 0,
                    .width = 800,
                    .encType = 1,
                    .height = 1200,
                    .createTime = 1700000000000 + i});
  }
  return rows;
}

void BM_InsertBatch(benchmark::State& state) {
  await(LocalDatabase::init(home().path() + QStringLiteral("/ours.db")));
  const std::vector<LocalResources> rows = resourceRows();
  std::vector<LocalResources> batch = rows;
  for (auto _ : state) {
    // The batch is given away here, so it must be filled again before the next round; the removal
    // and that copy run with the clock stopped.
    await(DatabaseService::insertBatch(std::move(batch)));
    state.PauseTiming();
    await(DatabaseService::remove(LocalResources{}));
    batch = rows;  // the next batch's own rows, made outside the timing as the plain one's are
    state.ResumeTiming();
  }
  await(LocalDatabase::close());
  state.SetItemsProcessed(state.iterations() * kRows);
}
// Judged by wall time: the default CPU time covers the calling thread alone and would miss waiting
// and work done elsewhere.
BENCHMARK(BM_InsertBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows through a bare prepared statement in one transaction, on a file
// of the same schema and settings.
void BM_InsertBatchPlainSqlite(benchmark::State& state) {
  const QString path = home().path() + QStringLiteral("/plain.db");
  // Opening and closing through the client's own code leaves a file that already has the table the
  // INSERT below names.
  await(LocalDatabase::init(path));
  await(LocalDatabase::close());
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  // SQLite keeps WAL mode in the file, but synchronous belongs to the connection, so this new one
  // must set it.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  // Holds the text already converted to std::string, so the timed loop pays for no conversion. The
  // dereferences below rely on resourceRows() setting each of these fields.
  struct Row {
    std::string chapterId, bookId, fileName;
    qint64 sort, size, width, height, createTime;
  };
  std::vector<Row> rows;
  for (const LocalResources& r : resourceRows()) {
    rows.push_back({r.chapterId->toStdString(), r.bookId->toStdString(), r.fileName->toStdString(), *r.sort, *r.size,
                    *r.width, *r.height, *r.createTime});
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO local_resources (chapter_id, book_id, file_name, sort, size, media_type, enc_type, "
                     "width, height, create_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  for (auto _ : state) {
    // One transaction around all the rows; without it SQLite would commit after every insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& r : rows) {
      // Parameters count from 1 in the order of the column list above. SQLITE_TRANSIENT has SQLite
      // copy the text during the call.
      sqlite3_bind_text(insert, 1, r.chapterId.data(), int(r.chapterId.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, r.bookId.data(), int(r.bookId.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, r.fileName.data(), int(r.fileName.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 4, r.sort);
      sqlite3_bind_int64(insert, 5, r.size);
      // Media type and encryption type are written out here and must match the values in
      // resourceRows().
      sqlite3_bind_int64(insert, 6, 0);
      sqlite3_bind_int64(insert, 7, 1);
      sqlite3_bind_int64(insert, 8, r.width);
      sqlite3_bind_int64(insert, 9, r.height);
      sqlite3_bind_int64(insert, 10, r.createTime);
      sqlite3_step(insert);
      // A stepped statement must be reset before its parameters can be bound again for the next
      // row.
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db, "DELETE FROM local_resources", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertBatchPlainSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 MiB of GBK: Chinese text in lines, as an imported novel holds.
const QString& gbkFile() {
  static const QString path = [] {
    QString text;
    // A fixed seed gives the same text on every run, so figures can be compared.
    QRandomGenerator random(42);
    QByteArray bytes;
    QStringEncoder gbk("GBK");
    // Size is checked between rounds. One round is 4000 two-byte characters plus 100 line ends of
    // three bytes, 8300 bytes, so 2527 rounds make 20,974,100 bytes, 2580 over the mark.
    while (bytes.size() < 20 * 1024 * 1024) {
      text.clear();
      for (int i = 0; i < 4000; ++i) {
        text += QChar(char16_t(0x4E00 + random.bounded(0x4000)));
        if (i % 40 == 39) text += QStringLiteral("。\n");
      }
      bytes += gbk.encode(text);
    }
    const QString file = home().path() + QStringLiteral("/novel.txt");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return file;
  }();
  return path;
}

void BM_SplitTxt(benchmark::State& state) {
  // Fetched before the loop, so making the file is not timed.
  const QString path = gbkFile();
  for (auto _ : state) benchmark::DoNotOptimize(FileUtils::splitTxt(path, QStringLiteral("novel.txt")));
}
BENCHMARK(BM_SplitTxt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GbkDecodeOnly(benchmark::State& state) {
  QFile f(gbkFile());
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  for (auto _ : state) {
    // A decoder carries state between calls, so each round takes a new one. The bytes are already
    // in memory, which keeps file reading out of this figure.
    QStringDecoder gbk("GBK");
    QString text = gbk.decode(bytes);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_GbkDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
