#pragma once
// A zoomable view of one child (a comic page): two fingers or Ctrl+wheel scale it
// between a minimum and a maximum of its size, a drag pans it while it is larger than
// the view. A horizontal drag towards an edge that it already shows is left to the
// pager around it, so a zoomed page still turns at its edge.

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/pointer_router.h"

namespace platform {

class ScaledHost;

struct PhotoViewMath {
  static double clampScale(double scale, double minScale, double maxScale);
  // Where the scaled child's top-left may stand: covering the view along an axis where it
  // is larger, centred where it is smaller.
  static QPointF clampOffset(QPointF offset, QSizeF view, double scale);
  // The offset that keeps the child's point under `focal` there when the scale changes.
  static QPointF offsetForScale(QPointF offset, double oldScale, double newScale, QPointF focal);
  // Whether a finger moving by dx sideways can still pan the child that way.
  static bool canPanHorizontally(QPointF offset, QSizeF view, double scale, double dx);
};

class PhotoView : public QWidget, public PointerHandler {
  Q_OBJECT

 public:
  static constexpr double kWheelZoom = 1.1;  // per notch

  PhotoView(QWidget* child, double minScale, double maxScale, QWidget* parent = nullptr);
  ~PhotoView() override;

  double scale() const { return scale_; }
  QPointF offset() const { return offset_; }
  double minScale() const { return minScale_; }
  double maxScale() const { return maxScale_; }
  QWidget* child() const { return child_; }
  // Scales around a point of the view, within the bounds.
  void setScale(double scale, QPointF focal);

  // PointerHandler
  Role pointerDown(const PointerEvent& event) override;
  void pointerMove(const PointerEvent& event) override;
  void pointerUp(const PointerEvent& event) override;
  void pointerCancel(const PointerEvent& event) override;

 signals:
  void scaleChanged(double scale);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  enum class Gesture { none, undecided, declined, pan, pinch };
  void setOffset(QPointF offset);
  void applyTransform();
  void removePointer(int pointer);
  void startPinch();
  QPointF focal() const;
  double span() const;

  QWidget* child_;
  ScaledHost* host_;
  double minScale_;
  double maxScale_;
  double scale_;
  QPointF offset_;
  std::vector<std::pair<int, QPointF>> pointers_;
  Gesture gesture_ = Gesture::none;
  QPointF press_;
  QPointF lastFocal_;
  double pinchSpan_ = 0;
  double pinchScale_ = 1;
};

}  // namespace platform
