#pragma once
// A handle on one scrolling view, for the views and controllers that move it or watch
// it; in a header of its own, so that a controller needs no view widget's header.

#include <QObject>
#include <QPointer>

#include "platform/scrollable.h"

namespace platform {

class ScrollController : public QObject {
  Q_OBJECT

 public:
  explicit ScrollController(QObject* parent = nullptr) : QObject(parent) {}
  void attach(Scrollable* view);
  void detach();
  bool hasClients() const { return !view_.isNull(); }
  Scrollable* position() const { return view_; }
  double offset() const { return view_ ? view_->pixels() : 0.0; }
  void jumpTo(double pixels);
  void animateTo(double pixels, int durationMs, Curve curve = Curve::easeInOut);

 signals:
  void changed(double offset);

 private:
  QPointer<Scrollable> view_;
  QMetaObject::Connection connection_;
};

}  // namespace platform
