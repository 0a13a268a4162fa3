#pragma once
// The local shelf's controller, registered by the shell's binding and living as
// long as the shell: the imported books, the import of picked or opened files
// grouped into books by kind within the tab's limits, adding chapters to a
// book, the shelf toggle and deleting books.

#include "common/utils/section/insertion_ordered_map.h"
#include "data/entities/book_type.h"
#include "data/entities/page_config.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "pages/local/import_picker.h"
#include "platform/my_file.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CollectionService;
class StorageService;
class UserService;

// One entry of the local shelf.
struct LocalbookVO {
  bool finished = false;
  std::optional<double> importMask;  // the part of the book still importing
  LocalBook book;
  std::optional<LocalChatper> chapter;  // the only chapter, when there is exactly one
};

class LocalbookController : public QObject {
  Q_OBJECT

 public:
  static constexpr char kStoragePermission[] = "storage_permission";

  LocalbookController(UserService& users, CollectionService& shelf, StorageService& storage,
                      std::unique_ptr<ImportPicker> picker = ImportPicker::system());
  ~LocalbookController() override;

  const QList<LocalbookVO>& localBooks() const { return localBooks_; }
  QList<LocalbookVO>& localBooks() { return localBooks_; }
  // Tells the views that the list (or an entry of it) changed.
  void notifyChanged() { emit localBooksChanged(); }

  QCoro::Task<> loadData();
  QCoro::Task<> refreshData();
  QCoro::Task<> setExtInfo(QList<LocalbookVO>& entries);

  QCoro::Task<> importBook4PickFiles(std::optional<ImportPageConfig> config);
  QCoro::Task<QList<MyFile>> pickFilesIfNeedApply();
  // Book type -> files, in the order of each type's first file; texts become their parts.
  QCoro::Task<InsertionOrderedMap<QString, QList<MyFile>>> groupByFileType(QList<MyFile> files);
  // Imports the files as books, grouped by kind. Callers do not wait for it.
  virtual QCoro::Task<> importBook(QList<MyFile> files);
  // Makes the chapters of `files` after `startSort` and hands them to the import engine.
  QCoro::Task<> importFiles(LocalBook book, std::optional<qint64> startSort, QList<MyFile> files);
  QCoro::Task<> importChapter(LocalBook book, std::optional<ImportPageConfig> config);

  // Whether the shelf may take more imported books under `config`; refused without one.
  virtual QCoro::Task<bool> verifyImportBookPermissions(std::optional<ImportPageConfig> config);
  QCoro::Task<bool> verifyImportChapterPermissions(QString bookId, std::optional<ImportPageConfig> config);

  // True when the book's shelf state changed.
  QCoro::Task<bool> collection(QString bookId, bool collected);
  QCoro::Task<> deleteLoalBook(QString bookId);

  // "i_book_" + type + "_" + the time; an id taken already (by this run, another
  // run, a stored book or a book's folder) steps on to a suffix. Makes the book's folder.
  static QCoro::Task<QString> newBookId(QString bookType);
  // The book type of a file name's ending (exact case); none for files not imported.
  static std::optional<BookType> typeOfFile(const QString& fileName);

 signals:
  void localBooksChanged();

 private:
  // The limits of `config` against the imported books, or the book's chapters with `bookId`.
  QCoro::Task<bool> verify(std::optional<ImportPageConfig> config, std::optional<QString> bookId);

  UserService& users_;
  CollectionService& shelf_;
  StorageService& storage_;
  std::unique_ptr<ImportPicker> picker_;
  QList<LocalbookVO> localBooks_;
};
