#pragma once
// The controller of every paged list: asks a loader for numbered pages, keeps the
// loaded items, and holds the view state (loading, content, empty, error) and the
// footer state. Overlapping loads carry a generation: after a refresh or a reset,
// answers to older requests are dropped; a failed further page is asked for again.

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/utils/list/refresh.h"

enum class LoadStatus { idle, loading, failed, noMore };

// The loaded items; every change notifies the views that show them.
class NewPullDataChangeNotifier : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  const QVariantList& list() const { return list_; }
  void setList(QVariantList list);
  void addAll(const QVariantList& items);
  void add(const QVariant& item);
  void notify() { emit changed(); }

 signals:
  void changed();

 private:
  QVariantList list_;
};

// The list's decisions, apart from any widget.
struct PullRefreshRules {
  static constexpr double kLoadMoreDistance = 80.0;
  static constexpr int kFooterDelayMs = 50;
  // On a scroll update: ask for the next page?
  static bool shouldLoadMore(double maxScrollExtent, double pixels, LoadStatus footer, bool axisDown);
};

class NewPullRefresherOrdinaryController : public QObject {
  Q_OBJECT

 public:
  // Answers a page's items, nothing for an answer without a list, or throws on failure.
  using Loader = std::function<QCoro::Task<std::optional<QVariantList>>(int pageNum)>;

  static constexpr int kLoading = 0;
  static constexpr int kContent = 1;
  static constexpr int kEmpty = 2;
  static constexpr int kError = 3;

  explicit NewPullRefresherOrdinaryController(Loader loader, QObject* parent = nullptr);

  int pageNum() const { return pageNum_; }
  int viewState() const { return viewState_; }
  LoadStatus loadStatus() const { return loadStatus_; }
  NewPullDataChangeNotifier* data() const { return data_; }

  QCoro::Task<> initPullLoading();
  QCoro::Task<> onLoadRefresh();
  QCoro::Task<> onLoadMore();
  void showSuccess(const QVariantList& items, Refresh reason);
  void showError(Refresh reason);
  void showLoading();
  void reset();
  void clean();
  void refresh();
  void dispose();

 signals:
  void viewStateChanged(int state);
  void loadStatusChanged(LoadStatus status);

 private:
  QCoro::Task<> load(int page, Refresh reason);
  void setViewState(int state);
  void setLoadStatus(LoadStatus status);

  Loader loader_;
  int pageNum_ = 1;
  int viewState_ = kLoading;
  LoadStatus loadStatus_ = LoadStatus::idle;
  NewPullDataChangeNotifier* data_;
  QTimer footerTimer_;
  LoadStatus pendingFooter_ = LoadStatus::idle;
  quint64 generation_ = 0;  // raised by every load of the first page and by reset()
  int firstPagesInFlight_ = 0;
  bool disposed_ = false;
};
