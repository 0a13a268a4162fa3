#pragma once
// The paged list view: shows the loading, empty or error face or the content by the
// controller's view state, lets the content be pulled down to refresh, turns the
// builder's list or grid into slivers with a footer, and asks for the next page when
// the user scrolls near the end.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "platform/scroll_view.h"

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

// What the builder makes of the loaded items.
struct PullContent {
  std::vector<std::unique_ptr<platform::Sliver>> slivers;  // a list, a grid or several pieces
  QWidget* box = nullptr;                                  // or any other view, in one SliverRefreshBody
  std::optional<QMarginsF> padding;                        // the list's own inner margin
  platform::ScrollController* controller = nullptr;        // attached to the list's scrolling view
  std::optional<platform::Scrollable::Physics> physics;
};

// The footer's spinner: 18 x 18, stroke 4, green.
class PullLoading : public QWidget {
 public:
  explicit PullLoading(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Publishes the loaded items to the views below it and rebuilds them on every change.
class NewPullDataNotifierWidget : public QWidget {
  Q_OBJECT

 public:
  NewPullDataNotifierWidget(NewPullDataChangeNotifier* notifier, std::function<void()> rebuild, QWidget* parent);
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
  using Builder = std::function<PullContent(const QVariantList& items, QWidget* context)>;

  NewPullOrdinaryRefreshWidget(NewPullRefresherOrdinaryController* controller, Builder builder, bool pullDown,
                               bool firstLoad, QWidget* parent = nullptr);

  // The face now shown, and the content's scrolling view while the content shows.
  QWidget* face() const { return face_; }
  platform::ScrollView* scrollView() const { return scrollView_; }
  QWidget* footer() const { return footer_; }
  RefreshIndicator* indicator() const { return indicator_; }

 private:
  void buildFace();
  void rebuildContent();
  void updateFooter();
  QWidget* makeContent(QWidget* parent);
  QWidget* makeFooter();

  QPointer<NewPullRefresherOrdinaryController> controller_;
  Builder builder_;
  bool pullDown_;
  RefreshIndicator* indicator_ = nullptr;
  QWidget* frame_;  // holds the face (inside the indicator when pulling is on)
  QPointer<QWidget> face_;
  QPointer<platform::ScrollView> scrollView_;
  QPointer<QWidget> footer_;
};
