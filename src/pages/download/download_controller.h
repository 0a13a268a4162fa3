#pragma once
// The page controller of "/download": the book from the route, the free space
// of the downloads folder, one entry per chapter with its local row, the
// server's chapter sizes, and queuing the selected chapters in the engine.
// The book's lock and download marks live in its shared state; the entries
// follow that state so the details page and the readers see one truth.

#include "common/services/book_info_state.h"
#include "common/services/purchase_service.h"
#include "data/entities/book_detail.h"
#include "data/modle/local_chatper.h"
#include "pages/download/download_ctrl.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct DownloadChapterViewModde {
  bool selected = false;
  ChapterInfo chapter;
  std::shared_ptr<LocalChatper> local;  // none without a local_chapter row
  QString chapterId;

  // Without a row, or cancelled or failed: may be chosen again.
  bool canSelect() const;
  void initDownload(DownloadStatus status = DownloadStatus::waiting);
};

class DownloadController : public QObject {
  Q_OBJECT

 public:
  // The free space of a folder in megabytes; none when it cannot be read.
  using FreeSpaceProbe = std::function<std::optional<double>(const QString& folder)>;

  // Without a probe, the file system's own answer.
  explicit DownloadController(PurchaseService& purchases, FreeSpaceProbe freeSpaceProbe = {});

  void analysisArguments(const QVariantMap& arguments);
  QCoro::Task<> loadData();
  QCoro::Task<> downloadChapter();
  // The selected chapters as rows that wait for the payment of their purchase, written
  // before it is sent; DownloadCtrl::settlePurchase ends them.
  QCoro::Task<PurchaseDownload> reserveForPurchase();

  struct Purchase {
    PurchaseService::Result result;
    int queued = 0;  // chapters queued for download afterwards
  };
  // Pays for the chosen chapters (by their ids) or the whole book; what was chosen is
  // reserved before the payment goes, and queued or given back by its outcome.
  QCoro::Task<Purchase> buy(PaymentType type, QStringList chapterIds);

  // The shared book: lock marks and download marks as every other view sees them.
  const BookDetailResponse& book() const;
  const std::shared_ptr<BookInfoState>& state() const { return state_; }
  // Bought chapters lose their lock mark on the shared book; empty ids: every locked chapter.
  void markBought(const QStringList& chapterIds);
  // The chapter's row from the engine: the entry takes it, and a done or deleted
  // chapter changes its download mark on the shared book.
  void applyProgress(const LocalChatper& chapter);
  QList<DownloadChapterViewModde>& entries() { return entries_; }
  const QString& freeSpace() const { return freeSpace_; }

 signals:
  void updated();

 private:
  QCoro::Task<> findServerChapterSpace();
  // The book's local_book row, unless it has one; true when it was written now.
  QCoro::Task<bool> saveBook();
  // The chapter's row in the downloads folder, updated or inserted; answers it as it was before.
  QCoro::Task<std::optional<LocalChatper>> saveRow(std::shared_ptr<LocalChatper> chapter);
  std::optional<ChapterInfo> chapterOf(const QString& chapterId) const;
  void watch(std::shared_ptr<BookInfoState> state);
  // The entry at `index` takes the shared chapter's marks; its estimated size stays.
  void followChapter(int index);

  PurchaseService& purchases_;
  FreeSpaceProbe freeSpaceProbe_;
  std::shared_ptr<BookInfoState> state_;
  QMetaObject::Connection watching_;
  QMetaObject::Connection reloading_;
  bool marking_ = false;
  QString freeSpace_;
  QList<DownloadChapterViewModde> entries_;
  quint64 generation_ = 0;
};
