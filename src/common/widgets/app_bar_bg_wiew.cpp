/*
 * Places the backgrounds from the tab position. place() is the single layout step, run at
 * construction, on tab changes, on resizing and on layout requests; it takes the left edges from
 * leftOffsets() and hides a background that has none.
 */
#include "common/widgets/app_bar_bg_wiew.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

#include "platform/tab_controller.h"

std::vector<std::optional<double>> AppBarBgWiew::leftOffsets(double value, int selectedIndex, int count, double width) {
  std::vector<std::optional<double>> offsets(static_cast<size_t>(std::max(0, count)));
  // At rest only the selected entry gets an edge. An index out of range leaves them all empty, so
  // nothing is shown.
  if (value == selectedIndex) {
    if (selectedIndex >= 0 && selectedIndex < count) offsets[static_cast<size_t>(selectedIndex)] = 0.0;
    return offsets;
  }
  // With three backgrounds, position 0.25 and width 400, the edges are -100, 300 and 700.
  for (int i = 0; i < count; ++i) offsets[static_cast<size_t>(i)] = (i - value) * width;
  return offsets;
}

AppBarBgWiew::AppBarBgWiew(platform::TabController* tabController, QList<QWidget*> backgrounds, QWidget* parent)
    : QWidget(parent), tabs_(tabController), backgrounds_(std::move(backgrounds)) {
  // Behind the app bar: taps belong to what lies over it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Reparenting hides a widget, so place() must run afterwards to show it.
  for (QWidget* background : backgrounds_) background->setParent(this);
  if (tabs_) {
    connect(tabs_, &platform::TabController::animationValueChanged, this, &AppBarBgWiew::place);
    connect(tabs_, &platform::TabController::indexChanged, this, &AppBarBgWiew::place);
  }
  place();
}

QSize AppBarBgWiew::sizeHint() const {
  QSize hint;
  for (const QWidget* background : backgrounds_) hint = hint.expandedTo(background->sizeHint());
  return hint;
}

void AppBarBgWiew::resizeEvent(QResizeEvent*) { place(); }

bool AppBarBgWiew::event(QEvent* event) {
  // A background whose size changed (the colour block, once its channel has a picture)
  // asks its parent, this view, to lay out again: it is placed at its new height.
  if (event->type() == QEvent::LayoutRequest) place();
  return QWidget::event(event);
}

void AppBarBgWiew::place() {
  // Without a controller, or once it is gone, the first background is shown at rest.
  const double value = tabs_ ? tabs_->animationValue() : 0.0;
  const int selected = tabs_ ? tabs_->index() : 0;
  const auto offsets = leftOffsets(value, selected, static_cast<int>(backgrounds_.size()), width());
  for (int i = 0; i < backgrounds_.size(); ++i) {
    QWidget* background = backgrounds_[i];
    const auto& left = offsets[static_cast<size_t>(i)];
    if (!left) {
      background->hide();
      continue;
    }
    // Kept between 0 and the view's height: in a view 120 high, a hint of 400 gives 120 and an
    // invalid hint of -1 gives 0.
    const int h = std::min(height(), std::max(0, background->sizeHint().height()));
    background->setGeometry(static_cast<int>(std::lround(*left)), 0, width(), h);
    background->show();
  }
}
