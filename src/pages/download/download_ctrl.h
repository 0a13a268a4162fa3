#pragma once
// The download engine's facade, one per run: its queue, the database writer
// that follows the engine's progress, the resume of unfinished chapters at
// start-up, and the deletion of chapters with their rows and files.

#include "pages/download/download_center.h"

#include <QCoro/QCoroTask>

#include <optional>

// The chapters chosen for download with a purchase, written before its payment is sent
// (status DownloadStatus::awaitingPayment), so that a purchase the server took is
// downloaded even when the run ends before its answer.
struct PurchaseDownload {
  QString bookId;
  QList<std::shared_ptr<LocalChatper>> rows;  // shared with the page's entries
  QList<std::optional<LocalChatper>> before;  // each row as it was; none for a new one
  bool bookAdded = false;                     // the book's local_book row came with them
};

enum class PurchaseSettlement {
  queue,          // bought: every chapter is queued
  giveBack,       // not bought: every row is as it was before
  byServerLocks,  // not known: the chapters the server no longer locks are queued, the rest given back
};

class DownloadCtrl {
 public:
  DownloadCtrl();
  virtual ~DownloadCtrl();

  // The registered facade, made on first use.
  static DownloadCtrl& getInstance();

  // Listens to the engine's progress and queues again the chapters left unfinished.
  virtual QCoro::Task<> start();
  // Hands the task to the queue. Callers do not wait for it.
  static QCoro::Task<> commitTask(DownloadTask task);
  ProgressStream* stream() { return center_->stream(); }
  DownloadCenter& center() { return *center_; }

  // Cancels the chapter and deletes its rows and files; its emptied folder stays.
  QCoro::Task<> deleteChapter(QString bookId, QString chapterId);
  // Every chapter of the book, then the book's row.
  QCoro::Task<> deleteBook(QString bookId);

  // Queues again the chapters waiting, running or cut off by the network, of downloaded books.
  QCoro::Task<> processTask();
  // Ends a purchase's reserved rows; answers how many chapters were queued. The locks are
  // the book's shared state (filled again after a lost answer), else the server's.
  QCoro::Task<int> settlePurchase(PurchaseDownload reserved, PurchaseSettlement how);
  // The rows an earlier run left waiting for a payment, by the server's locks. Signed out,
  // or without an answer from the server, they wait for a later start.
  QCoro::Task<> settleAwaitingPayments();
  // The database writer: one call per progress value, in stream order.
  void updateDb(const ResourceProgress& progress);

 private:
  std::unique_ptr<DownloadCenter> center_;
  bool listening_ = false;
};
