#pragma once
// Shows a widget tree scaled and shifted inside another widget. Qt widgets cannot be
// transformed, so the tree lives in a hidden window at its own layout size; the owner
// paints it through a transform and hands it the pointers and wheel steps that land on it.

#include <QObject>
#include <QPointer>
#include <QTransform>

#include <memory>

class QPainter;
class QWheelEvent;
class QWidget;

namespace platform {

class ScaledHost : public QObject {
  Q_OBJECT

 public:
  explicit ScaledHost(QWidget* owner);
  ~ScaledHost() override;

  QWidget* host() const { return host_.get(); }
  void setLayoutSize(QSize size);
  // Host coordinates of an owner point; paint uses the inverse.
  void setOwnerToHost(const QTransform& transform);
  const QTransform& ownerToHost() const { return ownerToHost_; }
  void paint(QPainter& painter) const;
  // Passes a wheel step on the owner to the widget under it in the host; answers whether it was taken.
  bool forwardWheel(QWheelEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  std::unique_ptr<QWidget> host_;
  QTransform ownerToHost_;
};

}  // namespace platform
