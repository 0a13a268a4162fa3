#pragma once
// The import engine's facade, one per run: its queue, the database writer that
// follows the engine's progress (chapter rows, files and the book's cover), and
// the deletion of imported chapters and books.

#include "pages/local/import_center.h"

#include <QCoro/QCoroTask>

class ImportCtrl {
 public:
  // The reason of a chapter whose import a run left unfinished.
  static constexpr char kInterrupted[] = "导入已中断";

  // Imports write through `disk` (the texts' parts too), which outlives the facade.
  explicit ImportCtrl(platform::Disk& disk = platform::Disk::local());
  virtual ~ImportCtrl();

  // The registered facade, made on first use.
  static ImportCtrl& getInstance();

  // Listens to the engine's progress; chapters a killed run left waiting or
  // running are marked failed with kInterrupted, since their files are not known
  // any more, and the text parts it left in the temporary folder are removed.
  virtual QCoro::Task<> start();
  static QCoro::Task<> commitTask(ImportTask task);
  ProgressStream* stream() { return center_->stream(); }
  ImportCenter& center() { return *center_; }
  platform::Disk& disk() { return disk_; }

  QCoro::Task<> deleteChapter(QString bookId, QString chapterId);
  // Every chapter of the book, then its row; the book's cover files stay.
  QCoro::Task<> deleteBook(QString bookId);

  // The database writer: one call per progress value, in stream order.
  void updateDb(const ResourceProgress& progress);

 private:
  platform::Disk& disk_;
  std::unique_ptr<ImportCenter> center_;
  bool listening_ = false;
};
