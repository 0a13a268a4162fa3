#include "pages/local/localbook_controller.h"

#include "common/services/collection_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/file_utils.h"
#include "common/utils/tools/tips.h"
#include "common/values/logger.h"
#include "data/repositories/chapter_repository.h"
#include "data/service/database/database_service.h"
#include "pages/local/import_ctrl.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QDir>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

QString stamp() { return platform::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")); }

// A fresh folder under tmp for the parts of one text file.
QString partsFolder() {
  static quint64 counter = 0;
  return FileUtils::findPath(QLatin1String(FileUtils::kTmp)) + QLatin1Char('/') +
         QString::number(platform::Clock::nowMs()) + QLatin1Char('_') + QString::number(++counter);
}

template <typename T>
QCoro::Task<> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

}  // namespace

LocalbookController::LocalbookController(std::unique_ptr<ImportPicker> picker) : picker_(std::move(picker)) {}

LocalbookController::~LocalbookController() = default;

LocalbookController& LocalbookController::to() { return platform::Services::find<LocalbookController>(); }

QString LocalbookController::bookTypeOf(const QString& fileName) {
  if (fileName.endsWith(QLatin1String(".pdf")) || fileName.endsWith(QLatin1String(".epub"))) return QStringLiteral("1");
  if (fileName.endsWith(QLatin1String(".mp3")) || fileName.endsWith(QLatin1String(".wav"))) return QStringLiteral("4");
  if (fileName.endsWith(QLatin1String(".txt"))) return QStringLiteral("2");
  return QString();
}

QString LocalbookController::newBookId(const QString& bookType) {
  // Ids made this run: a second book of one type in the same second gets a suffix.
  static QSet<QString> made;
  const QString base = QStringLiteral("i_book_") + bookType + QLatin1Char('_') + stamp();
  QString id = base;
  for (int n = 1; made.contains(id); ++n) id = base + QLatin1Char('_') + QString::number(n);
  made.insert(id);
  return id;
}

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
  QList<LocalbookVO> entries;
  for (LocalBook& book : books) entries << LocalbookVO{.book = std::move(book)};
  co_await setExtInfo(entries);
  if (!self) co_return;
  localBooks_ = std::move(entries);
  emit localBooksChanged();
}

QCoro::Task<> LocalbookController::setExtInfo(QList<LocalbookVO>& entries) {
  ImportCenter& center = ImportCtrl::getInstance().center();
  for (LocalbookVO& entry : entries) {
    const QString bookId = entry.book.bookId.value_or(QString());
    entry.finished = !center.existBook(bookId);
    QStringList columns;
    columns << QStringLiteral("book_id") << QStringLiteral("chapter_cover") << QStringLiteral("chapter_id");
    LocalChatper ofBook{.bookId = bookId};
    const std::vector<LocalChatper> rows =
        co_await DatabaseService::selectList(std::move(ofBook), columns, " ORDER BY create_time LIMIT 2");
    entry.chapter.reset();
    if (rows.size() == 1) entry.chapter = rows.front();
  }
}

QCoro::Task<> LocalbookController::importBook4PickFiles(std::optional<ImportPageConfig> config) {
  const QPointer<LocalbookController> self(this);
  if (!co_await verifyImportBookPermissions(std::move(config))) co_return;
  if (!self) co_return;
  QList<MyFile> files = co_await pickFilesIfNeedApply();
  if (!self) co_return;
  detached(importBook(std::move(files)), QStringLiteral("import"));
}

QCoro::Task<QList<MyFile>> LocalbookController::pickFilesIfNeedApply() {
  const QPointer<LocalbookController> self(this);
  StorageService& storage = StorageService::to();
  if (!storage.getBool(QLatin1String(kStoragePermission))) {
    if (!co_await picker_->askConsent() || !self) co_return QList<MyFile>{};
    co_await storage.setBool(QLatin1String(kStoragePermission), true);
    if (!self) co_return QList<MyFile>{};
  }
  co_return co_await picker_->pickFiles();
}

QCoro::Task<InsertionOrderedMap<QString, QList<MyFile>>> LocalbookController::groupByFileType(QList<MyFile> files) {
  InsertionOrderedMap<QString, QList<MyFile>> groups;
  for (const MyFile& file : files) {
    const QString type = bookTypeOf(file.name);
    if (type.isEmpty()) continue;
    QList<MyFile> group = groups.find(type) ? *groups.find(type) : QList<MyFile>{};
    if (type == QLatin1String("2")) {
      // Cut off the interface thread; each file into a folder of its own, so that
      // two files of one name keep their parts (and part names) apart.
      const QString folder = partsFolder();
      auto cut = [path = file.path, name = file.name, folder]() -> std::optional<QList<MyFile>> {
        try {
          return FileUtils::splitTxt(path, name, folder);
        } catch (const std::exception& error) {
          qWarning().noquote() << QStringLiteral("cannot cut ") + path + QStringLiteral(": ") +
                                      QString::fromUtf8(error.what());
          return std::nullopt;
        }
      };
      QFuture<std::optional<QList<MyFile>>> cutting = QtConcurrent::run(std::move(cut));
      const std::optional<QList<MyFile>> parts = co_await cutting;
      if (!parts) continue;
      group << *parts;
    } else {
      group << file;
    }
    groups.insert(type, std::move(group));
  }
  co_return groups;
}

QCoro::Task<> LocalbookController::importBook(QList<MyFile> files) {
  const QPointer<LocalbookController> self(this);
  const InsertionOrderedMap<QString, QList<MyFile>> groups = co_await groupByFileType(std::move(files));
  if (!self) co_return;
  for (const auto& [type, group] : groups) {
    if (group.isEmpty()) continue;
    LocalBook book{.bookId = newBookId(type),
                   .bookName = group.front().name,
                   .bookType = type,
                   .turnWay = 1,
                   .remote = 0,
                   .createTime = platform::Clock::nowMs()};
    detached(discard(DatabaseService::saveIfNotExist(LocalBook{.bookId = book.bookId}, book)),
             QStringLiteral("imported book"));
    detached(importFiles(book, std::nullopt, group), QStringLiteral("import"));
  }
}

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
                     .status = 0,
                     .size = QFileInfo(file.path).size(),
                     .sort = n + 1,
                     .createTime = platform::Clock::nowMs()});
    ++n;
    rows.push_back(*chapter);
    task.chapters << chapter;
    task.sources << file.path;
  }
  // New ids (the time and the sort), so the rows go in at once in one job.
  co_await DatabaseService::insertBatch(std::move(rows));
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
  const QList<MyFile>* group = groups.find(type);
  if (!group || group->isEmpty()) {
    QString what = QStringLiteral("txt 文件");
    if (type == QLatin1String("1")) what = QStringLiteral("pdf 或者 epub 文件");
    if (type == QLatin1String("4")) what = QStringLiteral("mp3 或者 wav 文件");
    Tips::tip(QStringLiteral("请选择"), what);
    co_return;
  }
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

QCoro::Task<bool> LocalbookController::verify(std::optional<ImportPageConfig> config, std::optional<QString> bookId) {
  if (!config) {
    logger().info(QStringLiteral("没有配置权限 importPageConfig is null"));
    co_return false;
  }
  if (config->restriction == 0) co_return true;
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
  if (config->restriction == 1) co_return UserService::to().verifyPermissions(config->restriction);
  co_return true;
}

QCoro::Task<bool> LocalbookController::collection(QString bookId, bool collected) {
  if (UserService::to().ifNeedLoginJump()) co_return false;
  CollectionService& shelf = CollectionService::to();
  co_return collected ? co_await shelf.cancelCollection(std::move(bookId))
                      : co_await shelf.doCollection(std::move(bookId));
}

QCoro::Task<> LocalbookController::deleteLoalBook(QString bookId) {
  const QPointer<LocalbookController> self(this);
  co_await ImportCtrl::getInstance().deleteBook(bookId);
  if (!self) co_return;
  localBooks_.removeIf([&](const LocalbookVO& entry) { return entry.book.bookId == bookId; });
  emit localBooksChanged();
}
