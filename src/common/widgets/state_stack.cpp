/*
 * Keeps one builder and one widget for each view state and shows the widget of the current state.
 * Both setState() and setFace() get the widget from made(), which builds it on first need and adds
 * it to the stacked layout. Replacing a builder deletes the old widget, so the next need builds
 * anew.
 */
#include "common/widgets/state_stack.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "common/widgets/lottie_face.h"

namespace {

const LottieFaceSpec kLoadingFace{QStringLiteral("page_loading_anim.json"), 150, 150, true};
const LottieFaceSpec kEmptyFace{QStringLiteral("refresh_empty_page.json"), 200, 0, false};
const LottieFaceSpec kErrorFace{QStringLiteral("new_work_error.json"), 200, 0, true};

}  // namespace

StateStack::StateStack(QWidget* parent) : QWidget(parent), layout_(new QStackedLayout(this)) {
  for (ViewState state : {ViewState::loading, ViewState::empty, ViewState::error})
    builders_[slot(state)] = standardFace(state);
  // The state is loading already, so this builds and shows the face without emitting the signal.
  setState(ViewState::loading);
}

QWidget* StateStack::lottieFace(const LottieFaceSpec& spec, QWidget* parent, int stretch) {
  auto* face = new QWidget(parent);
  auto* column = new QVBoxLayout(face);
  column->addWidget(LottieFaces::create(spec, face), stretch, Qt::AlignCenter);
  return face;
}

const LottieFaceSpec& StateStack::standardSpec(ViewState state) {
  switch (state) {
    case ViewState::loading:
      return kLoadingFace;
    case ViewState::empty:
      return kEmptyFace;
    default:
      return kErrorFace;
  }
}

StateStack::FaceBuilder StateStack::standardFace(ViewState state) {
  // Content has no standard face; without this return, standardSpec() would give it the error
  // animation.
  if (state == ViewState::content) return {};
  // The empty face stretches, so that its animation takes the room it is given.
  const int stretch = state == ViewState::empty ? 1 : 0;
  return [state, stretch](QWidget* parent) { return lottieFace(standardSpec(state), parent, stretch); };
}

void StateStack::setFace(ViewState state, FaceBuilder builder) {
  builders_[slot(state)] = std::move(builder);
  if (QWidget* old = faces_[slot(state)]) {
    faces_[slot(state)] = nullptr;
    delete old;
  }
  // A shown face is rebuilt at once; any other waits until its state is set.
  if (state == state_) layout_->setCurrentWidget(made(state));
}

QWidget* StateStack::face(ViewState state) const { return faces_[slot(state)]; }

QWidget* StateStack::made(ViewState state) {
  QPointer<QWidget>& face = faces_[slot(state)];
  if (!face) {
    const FaceBuilder& builder = builders_[slot(state)];
    face = builder ? builder(this) : nullptr;
    // With no builder, or one that returns null, a blank widget takes the place, and stays until
    // setFace() replaces it.
    if (!face) face = new QWidget(this);  // nothing to show yet
    layout_->addWidget(face);
  }
  return face;
}

void StateStack::setState(ViewState state) {
  const bool changed = state != state_;
  state_ = state;
  layout_->setCurrentWidget(made(state));
  // Emitted last, so listeners already find the new state and its face; setting the same state
  // again emits nothing.
  if (changed) emit stateChanged(state);
}
