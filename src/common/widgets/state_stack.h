#pragma once
// The one stack of a screen's faces: loading, empty, error and content. Each face is
// made once, the first time its state is shown, and then kept; a change of state only
// shows another face, so the content keeps its scroll, focus and animations.
//
//   auto* stack = new StateStack(this);  // the standard loading, empty and error faces
//   stack->setFace(ViewState::content, [this](QWidget* parent) { return makeContent(parent); });
//   controller->state().bind(stack, [stack](ViewState s) { stack->setState(s); });  // an Observable<ViewState>
//   // or: connect(controller, &MyController::viewStateChanged, stack, &StateStack::setState);

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

#include "common/utils/list/view_state.h"

class QStackedLayout;
struct LottieFaceSpec;

class StateStack : public QWidget {
  Q_OBJECT

 public:
  using FaceBuilder = std::function<QWidget*(QWidget* parent)>;

  // Starts at loading, with the standard loading, empty and error faces and no content.
  explicit StateStack(QWidget* parent = nullptr);

  // Replaces the face of `state`; a face already made for it is dropped.
  void setFace(ViewState state, FaceBuilder builder);
  void setState(ViewState state);
  ViewState state() const { return state_; }
  // The face of `state` if it has been made.
  QWidget* face(ViewState state) const;
  // The face now shown.
  QWidget* current() const { return face(state_); }

  // A lottie animation centred in a face of its own.
  static QWidget* lottieFace(const LottieFaceSpec& spec, QWidget* parent, int stretch = 0);
  // The standard face of loading, empty or error (none for content), and its animation.
  static FaceBuilder standardFace(ViewState state);
  static const LottieFaceSpec& standardSpec(ViewState state);

 signals:
  void stateChanged(ViewState state);

 private:
  static std::size_t slot(ViewState state) { return static_cast<std::size_t>(state); }
  QWidget* made(ViewState state);

  QStackedLayout* layout_;
  ViewState state_ = ViewState::loading;
  std::array<FaceBuilder, 4> builders_;
  std::array<QPointer<QWidget>, 4> faces_;
};
