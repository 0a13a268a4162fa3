#pragma once
// "/download": a book's chapters as numbered tiles with their status marks, to
// choose, sort and download; the records icon opens the book's download records.

#include "pages/download/widgets/tap_widget.h"
#include "platform/observable.h"

#include <QPointer>
#include <QWidget>

class DownloadController;
class PurchaseService;
class UserService;
class DownloadBotton;
class OfflineGrid;
class QLabel;
struct DownloadChapterViewModde;
struct LocalChatper;

// One tile: the chapter's number and its mark.
class DownloadSelectItem : public TapWidget {
  Q_OBJECT

 public:
  DownloadSelectItem(const DownloadChapterViewModde& entry, std::function<void()> tap, QWidget* parent = nullptr);

  // "progress", "waiting", "done", "error", "lock" or "".
  static QString markOf(const DownloadChapterViewModde& entry);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_;
  qint64 sort_;
  QString mark_;
  double progress_;
};

class DownloadSelectPage : public QWidget {
  Q_OBJECT

 public:
  DownloadSelectPage(DownloadController* controller, UserService& users, PurchaseService& purchases,
                     QWidget* parent = nullptr);

  bool onSelect(int index);
  // A tap on the tile of the entry at `index`: onSelect, and a redraw when it changed.
  void tapEntry(int index);
  void onSelectAll();
  void onCancelAll();
  bool isCanSelectAll() const;
  void calcSelectSize();
  int getI(int position) const;
  void toggleSort();

  const QString& estimate() const { return estimate_; }
  bool selectAllFlag() const { return selectAll_; }
  DownloadBotton* bar() const { return bar_; }
  OfflineGrid* grid() const { return grid_; }
  DownloadController* controller() const { return controller_; }
  platform::ObservableBool& shake() { return shake_; }

 private:
  void redraw();
  void onProgress(const LocalChatper& chapter);

  QPointer<DownloadController> controller_;
  int sortFlag_ = 0;
  QString estimate_;
  bool selectAll_ = true;
  platform::ObservableBool shake_{false};
  const void* lastProgress_ = nullptr;
  QLabel* count_ = nullptr;
  OfflineGrid* grid_ = nullptr;
  DownloadBotton* bar_ = nullptr;
};
