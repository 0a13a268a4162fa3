#pragma once
// The paged list view: a state stack showing the loading, empty or error face or the
// content by the controller's view state; the content is pulled down to refresh, made
// once from the builder's list or grid with a footer, kept in step with the items'
// ranged changes (a further page inserts rows), and asks for the next page when the
// user scrolls near the end. See new_pull_refresher_ordinary_controller.h for a
// screen's use of the kit.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "platform/scroll_view.h"
#include "platform/scroll_controller.h"

class StateStack;

// A sliver holding one box that does not scroll by itself; a box that fills whatever
// room it is given (an expanding one) takes the viewport's extent.
class SliverRefreshBody : public platform::Sliver {
 public:
  static constexpr double kUnbounded = 1111111.0;
  explicit SliverRefreshBody(QWidget* child);
  ~SliverRefreshBody() override;
  // The box's extent: its own, or the viewport's when it fills the unbounded room.
  static double bodyExtent(double natural, bool fills, double viewportExtent);
  platform::SliverGeometry layout(const platform::SliverConstraints& c) override;
  void place(double mainOffset, double crossOffset) override;

 protected:
  void attach() override;

 private:
  QPointer<QWidget> child_;
  double extent_ = 0;
};

// What the builder makes of the list, once, when the content is first shown.
struct PullContent {
  std::vector<std::unique_ptr<platform::Sliver>> slivers;  // a list, a grid or several pieces
  QWidget* box = nullptr;                                  // or any other view, in one SliverRefreshBody
  std::optional<QMarginsF> padding;                        // the list's own inner margin
  platform::ScrollController* controller = nullptr;        // attached to the list's scrolling view
  std::optional<platform::Scrollable::Physics> physics;
  // The piece among `slivers` whose item i shows row i: it follows the items' ranged
  // changes. Without one, the content is made again on every change.
  platform::LazySliver* rows = nullptr;
};

// The footer's spinner: 18 x 18, stroke 4, green.
class PullLoading : public QWidget {
 public:
  explicit PullLoading(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Publishes the loaded items to the views below it.
class NewPullDataNotifierWidget : public QWidget {
  Q_OBJECT

 public:
  NewPullDataNotifierWidget(NewPullDataChangeNotifier* notifier, QWidget* parent);
  static NewPullDataChangeNotifier* of(QWidget* context);
  NewPullDataChangeNotifier* notifier() const { return notifier_; }

 private:
  QPointer<NewPullDataChangeNotifier> notifier_;
};

// The toolkit's pull-down refresh indicator: pulled past the top far enough, it
// arms; released armed, it spins until the refresh has finished.
class RefreshIndicator : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kArmFraction = 1.0 / 6.0;  // of the viewport's height
  static constexpr double kStrokeWidth = 2.5;
  static bool armed(double pulled, double viewportExtent);

  RefreshIndicator(std::function<QCoro::Task<>()> onRefresh, QWidget* parent);
  void setChild(QWidget* child);
  bool isRefreshing() const { return refreshing_; }
  double pulled() const { return pulled_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool onNotification(const platform::ScrollNotification& n);
  QCoro::Task<> runRefresh();
  void placeSpinner();
  std::function<QCoro::Task<>()> onRefresh_;
  QPointer<QWidget> child_;
  QWidget* spinner_;
  double pulled_ = 0;
  double viewport_ = 0;
  bool refreshing_ = false;
};

class NewPullOrdinaryRefreshWidget : public QWidget {
  Q_OBJECT

 public:
  // Makes the content; `context` is the view, under which NewPullDataNotifierWidget::of finds the items.
  using Builder = std::function<PullContent(QWidget* context)>;

  NewPullOrdinaryRefreshWidget(NewPullRefresherOrdinaryController* controller, Builder builder, bool pullDown,
                               bool firstLoad, QWidget* parent = nullptr);

  // The face now shown, and the content's scrolling view once the content has been made.
  QWidget* face() const;
  StateStack* stack() const { return stack_; }
  platform::ScrollView* scrollView() const { return scrollView_; }
  QWidget* footer() const { return footer_; }
  RefreshIndicator* indicator() const { return indicator_; }

 private:
  QWidget* makeContent(QWidget* parent);
  static QWidget* makePullableFace(ViewState state, QWidget* parent);
  void fillContent();
  void followRows(platform::LazySliver* rows);
  void updateFooter();

  QPointer<NewPullRefresherOrdinaryController> controller_;
  Builder builder_;
  bool pullDown_;
  RefreshIndicator* indicator_ = nullptr;
  StateStack* stack_;
  QPointer<platform::ScrollView> scrollView_;
  QWidget* footerHost_ = nullptr;  // the last piece of the content; its face follows the footer state
  QPointer<QWidget> footer_;
  QMetaObject::Connection rebuildOnChange_;
};

// Builders for the common case: one row widget per item, in a list or a grid, and
// what a click on a row does.
namespace NewPullRows {

template <typename T>
using Row = std::function<QWidget*(const T& item, QWidget* parent)>;
template <typename T>
using Click = std::function<void(const T& item, int row)>;

// Calls `onClick(row)` when `item` is clicked (pressed and released on it without a drag).
void onClick(QWidget* item, std::shared_ptr<platform::LazySliver*> rows, std::function<void(int row)> onClick);

template <typename T>
platform::ItemBuilder itemBuilder(QPointer<NewPullItems<T>> items, Row<T> row, Click<T> click,
                                  std::shared_ptr<platform::LazySliver*> rows) {
  return [items, row = std::move(row), click = std::move(click), rows](int i, QWidget* parent) -> QWidget* {
    if (!items || i < 0 || i >= items->size()) return nullptr;
    QWidget* w = row(items->at(i), parent);
    if (w && click)
      onClick(w, rows, [items, click](int at) {
        if (items && at >= 0 && at < items->size()) click(items->at(at), at);
      });
    return w;
  };
}

// The content of one rows piece that `make(count, itemBuilder)` makes.
template <typename T, typename Make>
NewPullOrdinaryRefreshWidget::Builder rowsPiece(NewPullItems<T>* items, Row<T> row, Click<T> click,
                                                std::optional<QMarginsF> padding, Make make) {
  return [items = QPointer<NewPullItems<T>>(items), row, click, padding, make](QWidget*) {
    auto rows = std::make_shared<platform::LazySliver*>(nullptr);
    std::unique_ptr<platform::LazySliver> sliver =
        make(items ? items->size() : 0, itemBuilder<T>(items, row, click, rows));
    *rows = sliver.get();
    PullContent content;
    content.rows = sliver.get();
    content.padding = padding;
    content.slivers.push_back(std::move(sliver));
    return content;
  };
}

// Rows of their own heights, or `extent` each.
template <typename T>
NewPullOrdinaryRefreshWidget::Builder list(NewPullItems<T>* items, Row<T> row, Click<T> click = {},
                                           std::optional<double> extent = std::nullopt,
                                           std::optional<QMarginsF> padding = std::nullopt) {
  return rowsPiece<T>(items, std::move(row), std::move(click), padding, [extent](int count, platform::ItemBuilder b) {
    return std::make_unique<platform::ListSliver>(count, std::move(b), extent);
  });
}

// Tiles laid out by `delegate`.
template <typename T>
NewPullOrdinaryRefreshWidget::Builder grid(NewPullItems<T>* items, Row<T> row, Click<T> click,
                                           std::shared_ptr<const platform::GridDelegate> delegate,
                                           std::optional<QMarginsF> padding = std::nullopt) {
  return rowsPiece<T>(items, std::move(row), std::move(click), padding, [delegate](int count, platform::ItemBuilder b) {
    return std::make_unique<platform::GridSliver>(count, std::move(b), delegate);
  });
}

}  // namespace NewPullRows
