#pragma once
// The tips of a window: the one shown now, and every one shown since a recorder began.

#include "platform/overlay_host.h"
#include "platform/snack_bar.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace testing_support {

inline std::optional<std::pair<QString, QString>> latestTip(const QWidget* window) {
  const platform::SnackBar* bar = platform::SnackBar::current(window);
  if (!bar) return std::nullopt;
  return std::pair(bar->options().title, bar->options().message);
}

// The titles of the tips that showed in a window, in the order they came.
class TipsSeen : public QObject {
 public:
  explicit TipsSeen(QWidget* window) {
    connect(platform::OverlayHost::of(window), &platform::OverlayHost::layersChanged, this, [this, window] {
      for (QWidget* layer : platform::OverlayHost::of(window)->layers()) {
        auto* bar = qobject_cast<platform::SnackBar*>(layer);
        if (bar && !seen_.contains(bar)) {
          seen_ << bar;
          titles_ << bar->options().title;
        }
      }
    });
  }
  QStringList titles() const { return titles_; }

 private:
  QList<const QObject*> seen_;
  QStringList titles_;
};

}  // namespace testing_support
