#include "pages/home/home_tab_bar.h"

#include "common/widgets/material_icon.h"
#include "pages/home/home_style.h"
#include "platform/easing.h"

#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace {
// The pill, painted at its own opacity (a graphics effect would not reach grabs of the page).
class SearchPill : public QToolButton {
 public:
  explicit SearchPill(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("search"));
  }
  void setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    p.setPen(Qt::NoPen);
    // Grey, so that it shows over the white header of a rank channel as over the scrolled bar.
    p.setBrush(home_style::kSearchPillFill);
    p.drawRoundedRect(QRectF(rect()), HomeTabBar::kPillRadius, HomeTabBar::kPillRadius);
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.setFont(MaterialIcon::font(18));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("search"));
  }

 private:
  double opacity_ = 1.0;
};
}  // namespace

double HomeTabBar::getTop(double fraction) { return allHeight + (10 - allHeight) * fraction; }

double HomeTabBar::pillOpacity(double fraction) {
  if (fraction == 1.0) return 1.0;
  return std::clamp(platform::ease(platform::Curve::fastOutSlowIn, std::clamp(fraction, 0.0, 1.0)), 0.0, 1.0);
}

HomeTabBar::HomeTabBar(QTabBar* tabBar, QWidget* parent) : QWidget(parent), tabBar_(tabBar) {
  setFixedHeight(allHeight);
  tabBar_->setParent(this);
  pill_ = new SearchPill(this);
  pill_->setFixedSize(kPillSize);
  connect(pill_, &QToolButton::clicked, this, &HomeTabBar::searchRequested);
  place();
}

void HomeTabBar::setCollapseFraction(double fraction) {
  if (fraction == fraction_) return;
  fraction_ = fraction;
  place();
}

void HomeTabBar::resizeEvent(QResizeEvent*) { place(); }

void HomeTabBar::place() {
  tabBar_->setGeometry(0, 0, width() * 3 / 4, allHeight);
  pill_->move(width() - kPillRight - kPillSize.width(), static_cast<int>(std::lround(getTop(fraction_))));
  static_cast<SearchPill*>(pill_)->setOpacity(pillOpacity(fraction_));
  // Expanded, the pill sits below the row, out of sight and out of reach.
  pill_->setVisible(fraction_ > 0);
}
