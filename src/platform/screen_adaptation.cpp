#include "platform/screen_adaptation.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Room for the title bar and borders that the window system adds around the window.
constexpr QSize kFrameAllowance{16, 48};
}  // namespace

QSize ScreenAdaptation::fit(QSize design, QSize available) {
  if (design.isEmpty() || available.isEmpty()) return design;
  const double scale =
      std::min({1.0, double(available.width()) / design.width(), double(available.height()) / design.height()});
  return {std::max(1, int(std::floor(design.width() * scale))), std::max(1, int(std::floor(design.height() * scale)))};
}

QSize ScreenAdaptation::windowSize(const QScreen* screen) {
  if (!screen) return kDesignSize;
  return fit(kDesignSize, screen->availableGeometry().size() - kFrameAllowance);
}

}  // namespace platform
