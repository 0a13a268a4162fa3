#pragma once
// The state of a reader body's overlay: whether the panel shows, the percent its
// slider shows, and the active mode's Jump. Taps on the reading surface become
// panel toggles and screen-sized steps here.

#include "common/utils/panel/jump.h"
#include "platform/observable.h"

#include <QObject>
#include <QPointF>

#include <optional>

class PanelControl : public QObject {
  Q_OBJECT

 public:
  // Taps this close to a side edge are left alone.
  static constexpr double kEdge = 10;
  static constexpr double kStep = 0.75;  // of the height

  explicit PanelControl(QObject* parent = nullptr) : QObject(parent) {}

  // Always within [1, 100] once written through progressBar.
  platform::Observable<double> percent{1.0};
  platform::Observable<bool> panelVisible{false};
  bool visible = false;
  // Set by the active mode; not owned.
  Jump* jump = nullptr;

  void onPointerDown(QPointF position) { lastDown_ = position; }
  // The tap rule over a surface of width x height.
  void onPointerUp(QPointF up, double width, double height);
  // Shows a hidden panel and hides a shown one.
  void togglePanel();
  // Hides the panel; nothing when it is hidden.
  void hidePanel();
  // Clamped to [1, 100]; a value that is no number shows 1.
  void progressBar(double percent);
  // Back to the start: jump to 0, percent 1.
  void reset();

 private:
  void setShown(bool shown);

  std::optional<QPointF> lastDown_;
};
