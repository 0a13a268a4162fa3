#pragma once
// The phone's system-UI controls as state: which system bars are shown, which
// screen orientations are allowed and the orientation the screen is in. The
// desktop draws no system bars and never rotates, so nothing visible follows
// from it; the readers and the route observer set it and tests read it back.

#include <QList>
#include <QObject>

namespace platform {

enum class SystemBars { none, top, topAndBottom };

enum class DeviceOrientation { portraitUp, portraitDown, landscapeLeft, landscapeRight };

enum class Orientation { portrait, landscape };

class SystemUi : public QObject {
  Q_OBJECT
 public:
  // The one instance, made on first use on the interface thread.
  static SystemUi& instance();

  SystemBars bars() const { return bars_; }
  void setBars(SystemBars bars);

  QList<DeviceOrientation> preferredOrientations() const { return preferred_; }
  // An empty list allows every orientation. When the screen stands in an
  // orientation that is no longer allowed it turns to the first allowed one,
  // as a phone does.
  void setPreferredOrientations(const QList<DeviceOrientation>& orientations);

  DeviceOrientation deviceOrientation() const { return current_; }
  Orientation orientation() const;

  // Back to the state of a freshly started phone: both bars, every orientation, portrait up.
  void reset();

 signals:
  void barsChanged(platform::SystemBars bars);
  void preferredOrientationsChanged(const QList<platform::DeviceOrientation>& orientations);
  void orientationChanged(platform::DeviceOrientation orientation);

 private:
  SystemUi() = default;

  SystemBars bars_ = SystemBars::topAndBottom;
  QList<DeviceOrientation> preferred_;
  DeviceOrientation current_ = DeviceOrientation::portraitUp;
};

}  // namespace platform
