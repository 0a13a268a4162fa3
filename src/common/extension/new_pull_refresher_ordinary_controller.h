#pragma once
// The paged list kit: typed items with ranged changes (NewPullItems<T>), the
// controller that loads numbered pages into them (NewPullListController<T>, on the
// untyped NewPullRefresherOrdinaryController), and, in new_pull_ordinary_refresh_widget.h,
// the view. A screen supplies its loader, its row and its click action:
//
//   auto* list = new NewPullListController<Comment>(
//       [api](int page) -> QCoro::Task<std::optional<QList<Comment>>> { co_return co_await api->comments(page); },
//       this);
//   auto* view = new NewPullOrdinaryRefreshWidget(
//       list,
//       NewPullRows::list<Comment>(
//           list->items(), [](const Comment& c, QWidget* parent) { return new CommentRow(c, parent); },
//           [this](const Comment& c, int row) { open(c); }),
//       true, true, this);
//
// Appending a page inserts its rows; list->items()->replace(row, c) makes only that row again.
// Overlapping loads carry a generation: after a refresh or a reset, answers to older
// requests are dropped; a failed further page is asked for again.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>

#include "common/utils/list/refresh.h"
#include "common/utils/list/view_state.h"

// The footer's state.
enum class LoadStatus { idle, loading, failed, noMore };

// The loaded items as the views see them, apart from their type: how many there are,
// and which rows changed.
class NewPullDataChangeNotifier : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual int size() const = 0;
  bool isEmpty() const { return size() == 0; }
  virtual void clear() = 0;
  // Every row may have changed (something the rows show but the items do not hold).
  void notify() {
    if (size() > 0) emit rowsChanged(0, size());
    emit changed();
  }

 signals:
  // The whole list was replaced.
  void rowsReset();
  // Rows [first, first + count) are new; a further page is inserted at the end.
  void rowsInserted(int first, int count);
  void rowsRemoved(int first, int count);
  void rowsChanged(int first, int count);
  // After any of the above.
  void changed();
};

template <typename T>
class NewPullItems : public NewPullDataChangeNotifier {
 public:
  using NewPullDataChangeNotifier::NewPullDataChangeNotifier;

  const QList<T>& list() const { return list_; }
  const T& at(int row) const { return list_.at(row); }
  int size() const override { return static_cast<int>(list_.size()); }
  void clear() override { setList({}); }

  void setList(QList<T> items) {
    list_ = std::move(items);
    emit rowsReset();
    emit changed();
  }
  void addAll(const QList<T>& items) { insert(size(), items); }
  void add(const T& item) { insert(size(), QList<T>{item}); }
  void insert(int row, const QList<T>& items) {
    if (items.isEmpty()) return;
    row = std::clamp(row, 0, size());
    for (qsizetype i = 0; i < items.size(); ++i) list_.insert(row + i, items[i]);
    emit rowsInserted(row, static_cast<int>(items.size()));
    emit changed();
  }
  void replace(int row, T item) {
    list_[row] = std::move(item);
    emit rowsChanged(row, 1);
    emit changed();
  }
  // Changes one item in place: `fn(T&)`.
  template <typename Fn>
  void update(int row, Fn&& fn) {
    fn(list_[row]);
    emit rowsChanged(row, 1);
    emit changed();
  }
  void removeAt(int row) {
    list_.removeAt(row);
    emit rowsRemoved(row, 1);
    emit changed();
  }

 private:
  QList<T> list_;
};

// The list's decisions, apart from any widget.
struct PullRefreshRules {
  static constexpr double kLoadMoreDistance = 80.0;
  static constexpr int kFooterDelayMs = 50;
  // On a scroll update: ask for the next page?
  static bool shouldLoadMore(double maxScrollExtent, double pixels, LoadStatus footer, bool axisDown);
};

// Pages, view state and footer state of a list, whatever its items are.
class NewPullRefresherOrdinaryController : public QObject {
  Q_OBJECT

 public:
  // One page's answer without its type: how many items, and how to put them in the list.
  struct Page {
    int size = 0;
    std::function<void(bool append)> put;
  };
  // Answers a page, nothing for an answer without a list, or throws on failure.
  using PageLoader = std::function<QCoro::Task<std::optional<Page>>(int pageNum)>;

  // Takes `data` as its child.
  NewPullRefresherOrdinaryController(NewPullDataChangeNotifier* data, PageLoader loader, QObject* parent = nullptr);

  int pageNum() const { return pageNum_; }
  ViewState viewState() const { return viewState_; }
  LoadStatus loadStatus() const { return loadStatus_; }
  NewPullDataChangeNotifier* data() const { return data_; }

  QCoro::Task<> initPullLoading();
  QCoro::Task<> onLoadRefresh();
  QCoro::Task<> onLoadMore();
  // After a page of `pageSize` items was put in the list (or the owner changed it).
  void showSuccess(int pageSize, Refresh reason);
  void showError(Refresh reason);
  void showLoading();
  void reset();
  void clean();
  void refresh();
  void dispose();

 signals:
  void viewStateChanged(ViewState state);
  void loadStatusChanged(LoadStatus status);

 private:
  QCoro::Task<> load(int page, Refresh reason);
  void setViewState(ViewState state);
  void setLoadStatus(LoadStatus status);

  PageLoader loader_;
  int pageNum_ = 1;
  ViewState viewState_ = ViewState::loading;
  LoadStatus loadStatus_ = LoadStatus::idle;
  NewPullDataChangeNotifier* data_;
  QTimer footerTimer_;
  LoadStatus pendingFooter_ = LoadStatus::idle;
  quint64 generation_ = 0;  // raised by every load of the first page and by reset()
  int firstPagesInFlight_ = 0;
  bool disposed_ = false;
};

// The controller of a list of T.
template <typename T>
class NewPullListController : public NewPullRefresherOrdinaryController {
 public:
  // Answers a page's items, nothing for an answer without a list, or throws on failure.
  using Loader = std::function<QCoro::Task<std::optional<QList<T>>>(int pageNum)>;

  explicit NewPullListController(Loader loader, QObject* parent = nullptr)
      : NewPullListController(new NewPullItems<T>, std::move(loader), parent) {}

  NewPullItems<T>* items() const { return items_; }
  using NewPullRefresherOrdinaryController::showSuccess;
  void showSuccess(const QList<T>& page, Refresh reason) { showSuccess(static_cast<int>(page.size()), reason); }

 private:
  NewPullListController(NewPullItems<T>* items, Loader loader, QObject* parent)
      : NewPullRefresherOrdinaryController(
            items, [loader = std::move(loader), items](int page) { return fetch(loader, items, page); }, parent),
        items_(items) {}

  // The loader is copied into the frame: it outlives the await even if the controller does not.
  static QCoro::Task<std::optional<Page>> fetch(Loader loader, QPointer<NewPullItems<T>> items, int page) {
    std::optional<QList<T>> answer = co_await loader(page);
    if (!answer) co_return std::nullopt;
    const int size = static_cast<int>(answer->size());
    co_return Page{size, [items, rows = std::move(*answer)](bool append) mutable {
                     if (!items) return;
                     if (append) {
                       items->addAll(rows);
                     } else {
                       items->setList(std::move(rows));
                     }
                   }};
  }

  NewPullItems<T>* items_;
};
