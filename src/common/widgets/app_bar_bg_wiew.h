#pragma once
// The backgrounds behind the home app bar, one per channel in tab order. At rest it
// shows the selected channel's background; while the user swipes between channels,
// every background slides with the pages, background i at (i - position) x width.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform {
class TabController;
}

class AppBarBgWiew : public QWidget {
  Q_OBJECT

 public:
  // Each background's left edge for the tab position `value`; none where it is not shown.
  static std::vector<std::optional<double>> leftOffsets(double value, int selectedIndex, int count, double width);

  AppBarBgWiew(platform::TabController* tabController, QList<QWidget*> backgrounds, QWidget* parent = nullptr);

  const QList<QWidget*>& backgrounds() const { return backgrounds_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void place();

  QPointer<platform::TabController> tabs_;
  QList<QWidget*> backgrounds_;
};
