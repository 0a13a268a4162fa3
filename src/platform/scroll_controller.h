#pragma once
// A handle on one scrolling view, for the views and controllers that move it or watch
// it; in a header of its own, so that a controller needs no view widget's header.

#include <QObject>
#include <QPointer>

#include "platform/easing.h"

namespace platform {

class Scrollable;

class ScrollController : public QObject {
  Q_OBJECT

 public:
  explicit ScrollController(QObject* parent = nullptr) : QObject(parent) {}
  void attach(Scrollable* view);
  void detach();
  bool hasClients() const { return !view_.isNull(); }
  Scrollable* position() const;
  // The attached view's offset and range in pixels; 0 while none is attached.
  double offset() const;
  double maxScrollExtent() const;
  void jumpTo(double pixels);
  void animateTo(double pixels, int durationMs, Curve curve = Curve::easeInOut);

 signals:
  void changed(double offset);

 private:
  QPointer<Scrollable> view_;
  QMetaObject::Connection connection_;
};

}  // namespace platform
