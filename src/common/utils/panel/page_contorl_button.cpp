/*
 * Builds the controls that move through a novel and open its comments. The slider and the panel
 * control are tied both ways: a new percent moves the slider silently, while a change made on the
 * slider goes to the active mode's jump, which may report a percent back. The chapter buttons
 * start asynchronous work on the reader. Panel control and reader are held weakly, so handlers
 * test them first.
 */
#include "common/utils/panel/page_contorl_button.h"

#include "common/routers/app_pages.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/material_icon.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {
QToolButton* iconButton(const QString& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  MaterialIcon::applyTo(button, icon);
  button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
  return button;
}

// A tap on the track moves the slider to the value tapped, not one page step.
class TapToValueStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};
}  // namespace

PageContorlButton::PageContorlButton(PanelControl* panelControl, ReadController* controller, QWidget* parent)
    : QWidget(parent),
      panelControl_(panelControl),
      controller_(controller),
      previous_(iconButton(QStringLiteral("skip_previous"), this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      next_(iconButton(QStringLiteral("skip_next"), this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(previous_, 1, Qt::AlignCenter);
  row->addWidget(slider_, 7);
  row->addWidget(next_, 1, Qt::AlignCenter);
  // Set before valueChanged is connected: raising the minimum to 1 moves the slider off its
  // initial 0, which would otherwise ask for a jump.
  slider_->setRange(1, 100);
  auto* style = new TapToValueStyle;
  // setStyle takes no ownership, so the slider is made the parent and deletes the style with
  // itself.
  style->setParent(slider_);
  slider_->setStyle(style);
  panelControl->percent.bind(this, [this](double percent) {
    // Without the blocker, showing a percent would trigger a jump: 33.4 is shown as 33, and the
    // view would be moved to 33.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(percent)));
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    // The jump is read at each change, since the active mode sets it and it may be null.
    if (panelControl_ && panelControl_->jump) panelControl_->jump->jumpTo(value);
  });
  connect(previous_, &QToolButton::clicked, this, [this] {
    if (controller_) detached(controller_->skipPre(), QStringLiteral("previous chapter"));
  });
  connect(next_, &QToolButton::clicked, this, [this] {
    if (!controller_) return;
    // The pointer is passed as an argument because parameters are copied into the coroutine's
    // frame. A capture would live in the lambda object, which is gone once this statement ends,
    // while the coroutine may still be suspended.
    [](QPointer<ReadController> c) -> QCoro::Task<> {
      if (c) co_await c->skipNext(RefreshType::refresh);
    }(controller_);
  });
}

CommentNumButton::CommentNumButton(QString subjectId, QString title, QWidget* parent)
    : QWidget(parent), subjectId_(std::move(subjectId)), title_(std::move(title)), button_(new QToolButton(this)) {
  MaterialIcon::applyTo(button_, QStringLiteral("comment"));
  button_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(button_, 0, Qt::AlignCenter);
  connect(button_, &QToolButton::clicked, this, &CommentNumButton::open);
}

void CommentNumButton::mouseReleaseEvent(QMouseEvent* event) {
  // Makes the area around the icon react like the icon. A release outside the widget, after
  // dragging off it, opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void CommentNumButton::open() {
  // Without a root navigator the tap does nothing.
  if (platform::Navigator* navigator = platform::Navigator::root()) {
    navigator->pushNamed(AppRoutes::comment,
                         {{QStringLiteral("subjectId"), subjectId_}, {QStringLiteral("title"), title_}});
  }
}
