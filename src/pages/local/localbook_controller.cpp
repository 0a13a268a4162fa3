/*
 * Runs the local shelf: it reads the imported books, checks the limits, has files picked, groups
 * them by kind, writes book and chapter rows and hands the files to the import engine. New books
 * go through importBook() and added chapters through importChapter(); both meet in importFiles(),
 * which ends by reading the shelf again. These are coroutines, and the controller may be deleted
 * while one waits, so a QPointer to it is tested before members are touched after a wait. Views
 * learn of changes through localBooksChanged.
 */
#include "pages/local/localbook_controller.h"

#include "common/services/collection_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/entities/book_type.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "pages/local/import_ctrl.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/logger.h"

#include <QDir>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <variant>

namespace {

QString stamp() { return platform::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")); }

QStringList pathsOf(const QList<MyFile>& files) {
  QStringList paths;
  for (const MyFile& file : files) paths << file.path;
  return paths;
}

}  // namespace

LocalbookController::LocalbookController(UserService& users, CollectionService& shelf, StorageService& storage,
                                         std::unique_ptr<ImportPicker> picker)
    : users_(users), shelf_(shelf), storage_(storage), picker_(std::move(picker)) {}

LocalbookController::~LocalbookController() = default;

std::optional<BookType> LocalbookController::typeOfFile(const QString& fileName) {
  if (fileName.endsWith(QLatin1String(".pdf")) || fileName.endsWith(QLatin1String(".epub"))) return BookType::comic;
  if (fileName.endsWith(QLatin1String(".mp3")) || fileName.endsWith(QLatin1String(".wav"))) return BookType::audio;
  if (fileName.endsWith(QLatin1String(".txt"))) return BookType::novel;
  return std::nullopt;
}

QCoro::Task<QString> LocalbookController::newBookId(QString bookType) {
  // The time has whole seconds: a second book of one type in the same second,
  // in this run or another, steps on to a suffix. The book's folder is made here,
  // which only one caller can do, and a row of the id left from a book whose
  // folder went counts as taken too.
  static QSet<QString> made;
  const QString folder = FileUtils::findPath(QLatin1String(FileUtils::kImport));
  const QString base = kLocalBookPrefix + bookType + QLatin1Char('_') + stamp();
  for (int n = 0;; ++n) {
    const QString id = n == 0 ? base : base + QLatin1Char('_') + QString::number(n);
    if (made.contains(id)) continue;
    // Marked before the wait below, so that a second call running meanwhile skips this id instead
    // of testing it too. With the base taken, the next tries are base_1 and base_2.
    made.insert(id);
    LocalBook stored{.bookId = id};
    if (co_await DatabaseService::count(std::move(stored)) > 0) continue;
    if (!QDir(folder).mkdir(id)) continue;
    co_return id;
  }
}

// An empty shelf is read again at each call; refreshData() is the way to force a read of a filled
// one.
QCoro::Task<> LocalbookController::loadData() {
  if (localBooks_.isEmpty()) co_await refreshData();
}

QCoro::Task<> LocalbookController::refreshData() {
  const QPointer<LocalbookController> self(this);
  LocalBook imported{.remote = 0};
  std::vector<LocalBook> books = co_await DatabaseService::selectList(std::move(imported));
  if (!self) co_return;
  std::stable_sort(books.begin(), books.end(),
                   [](const LocalBook& a, const LocalBook& b) { return a.createTime > b.createTime; });
  // Built aside and swapped in when complete, so the views do not meet a half-filled list during
  // the waits. The new entries carry no importMask, and a running import sets it again with its
  // next progress.
  QList<LocalbookVO> entries;
  for (LocalBook& book : books) entries << LocalbookVO{.book = std::move(book)};
  co_await setExtInfo(entries);
  if (!self) co_return;
  localBooks_ = std::move(entries);
  emit localBooksChanged();
}

QCoro::Task<> LocalbookController::setExtInfo(QList<LocalbookVO>& entries) {
  for (LocalbookVO& entry : entries) {
    const QString bookId = entry.book.bookId.value_or(QString());
    QStringList columns;
    columns << QStringLiteral("book_id") << QStringLiteral("chapter_cover") << QStringLiteral("chapter_id");
    LocalChatper ofBook{.bookId = bookId};
    // Two rows are enough to tell one chapter from several: a single row is kept as the only
    // chapter, none or two leave it empty. The kept row holds just the three columns asked for.
    const std::vector<LocalChatper> rows =
        co_await DatabaseService::selectList(std::move(ofBook), columns, " ORDER BY create_time LIMIT 2");
    entry.chapter.reset();
    if (rows.size() == 1) entry.chapter = rows.front();
  }
  // Asked last, with no wait before the caller takes the entries: an import that
  // ended meanwhile has left the queue, and one still queued will report its end
  // to entries that are already in the list.
  ImportCenter& center = ImportCtrl::getInstance().center();
  for (LocalbookVO& entry : entries) entry.finished = !center.existBook(entry.book.bookId.value_or(QString()));
}

QCoro::Task<> LocalbookController::importBook4PickFiles(std::optional<ImportPageConfig> config) {
  const QPointer<LocalbookController> self(this);
  // The limits come first, so a refusal shows no file picker.
  if (!co_await verifyImportBookPermissions(std::move(config))) co_return;
  if (!self) co_return;
  QList<MyFile> files = co_await pickFilesIfNeedApply();
  if (!self) co_return;
  detached(importBook(std::move(files)), QStringLiteral("import"));
}

QCoro::Task<QList<MyFile>> LocalbookController::pickFilesIfNeedApply() {
  const QPointer<LocalbookController> self(this);
  StorageService& storage = storage_;
  if (!storage.getBool(QLatin1String(kStoragePermission))) {
    // A refusal ends in an empty list and is not stored, so the question comes back at the next
    // import; a yes is kept and not asked for again.
    if (!co_await picker_->askConsent() || !self) co_return QList<MyFile>{};
    co_await storage.setBool(QLatin1String(kStoragePermission), true);
    if (!self) co_return QList<MyFile>{};
  }
  co_return co_await picker_->pickFiles();
}

// Files of other endings are dropped. A comic, a text cut into three parts and a second comic give
// two groups: comic with two files, then novel with three. No member is used after a wait, so this
// needs no pointer to the controller.
QCoro::Task<InsertionOrderedMap<QString, QList<MyFile>>> LocalbookController::groupByFileType(QList<MyFile> files) {
  InsertionOrderedMap<QString, QList<MyFile>> groups;
  for (const MyFile& file : files) {
    const std::optional<BookType> kind = typeOfFile(file.name);
    if (!kind) continue;
    const QString type = wireValue(*kind);
    QList<MyFile> group = groups.find(type) ? *groups.find(type) : QList<MyFile>{};
    if (kind == BookType::novel) {
      // Cut off the interface thread, onto the disk the import engine writes to;
      // each file into a folder of its own, so that two files of one name keep
      // their parts (and part names) apart.
      const QString folder = FileUtils::newPartsFolder();
      platform::Disk* disk = &ImportCtrl::getInstance().disk();
      // Runs on a worker thread, so it captures copies and the disk, not the controller. An
      // exception is turned into its text here and travels back as the variant's second kind.
      auto cut = [path = file.path, name = file.name, folder, disk]() -> std::variant<QList<MyFile>, QString> {
        try {
          FileUtils::checkReadableFile(path);
          return FileUtils::splitTxt(path, name, folder, *disk);
        } catch (const std::exception& error) {
          qWarning().noquote() << QStringLiteral("cannot cut ") + path + QStringLiteral(": ") +
                                      QString::fromUtf8(error.what());
          QDir().rmdir(folder);
          return QString::fromUtf8(error.what());
        }
      };
      QFuture<std::variant<QList<MyFile>, QString>> cutting = QtConcurrent::run(std::move(cut));
      const std::variant<QList<MyFile>, QString> parts = co_await cutting;
      if (const auto* failure = std::get_if<QString>(&parts)) {
        // The file stays one chapter, which ends failed with the reason.
        group << MyFile{file.path, file.name, *failure};
      } else if (const QList<MyFile>& cut = std::get<QList<MyFile>>(parts); !cut.isEmpty()) {
        group << cut;
      } else {
        QDir().rmdir(folder);  // an empty text gives no part and no chapter
      }
    } else {
      group << file;
    }
    // An empty text can leave a group with no files, so callers have to test for that.
    groups.insert(type, std::move(group));
  }
  co_return groups;
}

// Makes one book per kind, not per file: two pdf files and an mp3 give a comic of two chapters and
// an audio book of one. A book takes the name of its group's first file.
QCoro::Task<> LocalbookController::importBook(QList<MyFile> files) {
  const QPointer<LocalbookController> self(this);
  const InsertionOrderedMap<QString, QList<MyFile>> groups = co_await groupByFileType(std::move(files));
  if (!self) co_return;
  for (const auto& entry : groups) {
    // Copies, not bindings: they live across the wait below.
    const QString type = entry.first;
    const QList<MyFile> group = entry.second;
    if (group.isEmpty()) continue;
    const QString bookId = co_await newBookId(type);
    if (!self) co_return;
    LocalBook book{.bookId = bookId,
                   .bookName = group.front().name,
                   .bookType = type,
                   .turnWay = 1,
                   .remote = 0,
                   .createTime = platform::Clock::nowMs()};
    detached(discardResult(DatabaseService::saveIfNotExist(LocalBook{.bookId = book.bookId}, book)),
             QStringLiteral("imported book"));
    detached(importFiles(book, std::nullopt, group), QStringLiteral("import"));
  }
}

// sort counts on from startSort, and from 0 without one: after 4, two files get the sorts 5 and 6,
// with 4 and 5 in their ids. chapters and sources are filled side by side, so a chapter and its
// file have the same index in both.
QCoro::Task<> LocalbookController::importFiles(LocalBook book, std::optional<qint64> startSort, QList<MyFile> files) {
  const QPointer<LocalbookController> self(this);
  const QString folder = FileUtils::findPath(QLatin1String(FileUtils::kImport));
  const QString time = stamp();
  qint64 n = startSort.value_or(0);
  ImportTask task{.bookId = book.bookId.value_or(QString())};
  std::vector<LocalChatper> rows;
  for (const MyFile& file : files) {
    auto chapter = std::make_shared<LocalChatper>(
        LocalChatper{.chapterId = QStringLiteral("i_chapter_") + QString::number(n) + QLatin1Char('_') + time,
                     .chatperName = file.name,
                     .bookId = book.bookId,
                     .basePath = folder,
                     .status = file.failure.isEmpty() ? DownloadStatus::waiting : DownloadStatus::failed,
                     .size = QFileInfo(file.path).size(),
                     .sort = n + 1,
                     .createTime = platform::Clock::nowMs()});
    // A text that could not be cut arrives with its reason; its chapter starts as failed and still
    // goes to the engine with the others.
    chapter->failure = file.failure;
    ++n;
    rows.push_back(*chapter);
    task.chapters << chapter;
    task.sources << file.path;
  }
  // New ids (the time and the sort), so the rows go in at once in one job.
  co_await DatabaseService::insertBatch(std::move(rows));
  // Started once the rows are in and before the refresh, whose last step asks the import queue
  // which books are unfinished. It does not need the controller, so the files are handed over even
  // if that has gone.
  detached(ImportCtrl::commitTask(std::move(task)), QStringLiteral("import"));
  if (self) detached(refreshData(), QStringLiteral("local shelf"));
}

QCoro::Task<> LocalbookController::importChapter(LocalBook book, std::optional<ImportPageConfig> config) {
  const QPointer<LocalbookController> self(this);
  const QString bookId = book.bookId.value_or(QString());
  if (!co_await verifyImportChapterPermissions(bookId, std::move(config)) || !self) co_return;
  QList<MyFile> picked = co_await pickFilesIfNeedApply();
  if (!self) co_return;
  const InsertionOrderedMap<QString, QList<MyFile>> groups = co_await groupByFileType(std::move(picked));
  if (!self) co_return;
  const QString type = book.bookType.value_or(QString());
  // Points into groups, which stays in this coroutine's frame until importFiles() has its copy.
  const QList<MyFile>* group = groups.find(type);
  // Parts cut from texts that this book does not take go now, not at the next start.
  for (const auto& [kind, files] : groups) {
    if (kind != type) FileUtils::removeParts(pathsOf(files));
  }
  // Also reached when the picker gave nothing. The tip names the endings by the book's kind, and a
  // kind not known gets the txt wording.
  if (!group || group->isEmpty()) {
    QString what = QStringLiteral("txt 文件");
    const std::optional<BookType> kind = bookTypeOf(type);
    if (kind == BookType::comic) what = QStringLiteral("pdf 或者 epub 文件");
    if (kind == BookType::audio) what = QStringLiteral("mp3 或者 wav 文件");
    Tips::tip(QStringLiteral("请选择"), what);
    co_return;
  }
  // Read after the picking and cutting, so that chapters added meanwhile are counted.
  const std::optional<qint64> highest = co_await ChapterRepository::findSortChapter(bookId);
  if (!self) co_return;
  co_await importFiles(std::move(book), highest, *group);
}

QCoro::Task<bool> LocalbookController::verifyImportBookPermissions(std::optional<ImportPageConfig> config) {
  co_return co_await verify(std::move(config), std::nullopt);
}

QCoro::Task<bool> LocalbookController::verifyImportChapterPermissions(QString bookId,
                                                                      std::optional<ImportPageConfig> config) {
  co_return co_await verify(std::move(config), std::move(bookId));
}

// Answers whether one more may be imported. Without a config it refuses, and restriction 0 lets
// the import through without counting. With a quantity of 2, a count of 1 passes and a count of 2
// has reached the limit; a missing quantity counts as 2.
QCoro::Task<bool> LocalbookController::verify(std::optional<ImportPageConfig> config, std::optional<QString> bookId) {
  if (!config) {
    logger().info(QStringLiteral("没有配置权限 importPageConfig is null"));
    co_return false;
  }
  if (config->restriction == 0) co_return true;
  // The controller may go while the count runs; the account does not.
  UserService& users = users_;
  qint64 count = 0;
  if (bookId) {
    LocalChatper ofBook{.bookId = *bookId};
    count = co_await DatabaseService::count(std::move(ofBook));
  } else {
    LocalBook imported{.remote = 0};
    count = co_await DatabaseService::count(std::move(imported));
  }
  const qint64 quantity = (bookId ? config->chapterQuantity : config->bookQuantity).value_or(2);
  if (count < quantity) co_return true;
  // At the limit, restriction 1 leaves the answer to the account; other values let the import
  // through.
  if (config->restriction == 1) co_return users.verifyPermissions(config->restriction);
  co_return true;
}

// collected is the state before the click, so true takes the book off the shelf. When a login is
// needed the answer is false, and the tile keeps its label.
QCoro::Task<bool> LocalbookController::collection(QString bookId, bool collected) {
  if (users_.ifNeedLoginJump()) co_return false;
  CollectionService& shelf = shelf_;
  if (collected) co_return co_await shelf.cancelCollection(std::move(bookId));
  co_return co_await shelf.doCollection(std::move(bookId));
}

// The engine deletes first, and then the entry is dropped from the list in memory, without reading
// the database again. bookId is a copy, so it does not depend on the tile that asked, which the
// rebuild after the signal replaces.
QCoro::Task<> LocalbookController::deleteLoalBook(QString bookId) {
  const QPointer<LocalbookController> self(this);
  co_await ImportCtrl::getInstance().deleteBook(bookId);
  if (!self) co_return;
  localBooks_.removeIf([&](const LocalbookVO& entry) { return entry.book.bookId == bookId; });
  emit localBooksChanged();
}
