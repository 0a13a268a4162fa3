#pragma once
// The page controller of "/download": the book from the route, the free space
// of the downloads folder, one entry per chapter with its local row, the
// server's chapter sizes, and queuing the selected chapters in the engine.

#include "data/entities/book_detail.h"
#include "data/modle/local_chatper.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>


struct DownloadChapterViewModde {
  bool selected = false;
  ChapterInfo chapter;
  std::shared_ptr<LocalChatper> local;  // none without a local_chapter row
  QString chapterId;

  // Without a row, or cancelled or failed: may be chosen again.
  bool canSelect() const;
  void initDownload();
};

class DownloadController : public QObject {
  Q_OBJECT

 public:
  DownloadController() = default;

  void analysisArguments(const QVariantMap& arguments);
  QCoro::Task<> loadData();
  QCoro::Task<> downloadChapter();

  const BookDetailResponse& book() const { return book_; }
  BookDetailResponse& book() { return book_; }
  QList<DownloadChapterViewModde>& entries() { return entries_; }
  const QString& freeSpace() const { return freeSpace_; }

  // The free space of the downloads folder in megabytes; tests set their own.
  static void setFreeSpaceProbe(std::function<std::optional<double>(const QString& folder)> probe);

 signals:
  void updated();

 private:
  QCoro::Task<> findServerChapterSpace();

  BookDetailResponse book_;
  QString freeSpace_;
  QList<DownloadChapterViewModde> entries_;
  quint64 generation_ = 0;
};
