/*
 * Shows one of two animations on a white ground, following the controller's face: a network error
 * selects the error animation, and the other face the loading one.
 */
#include "common/utils/list/loading_or_network_error.h"

#include "common/utils/list/read_controller.h"
#include "common/widgets/lottie_face.h"

#include <QPainter>

LoadingOrNetworkError::LoadingOrNetworkError(ReadController* controller, QWidget* parent) : StateStack(parent) {
  setFace(ViewState::loading, [](QWidget* parent) {
    return StateStack::lottieFace({QStringLiteral("page_loading_anim.json"), kFaceSize, kFaceSize}, parent);
  });
  setFace(ViewState::error, [](QWidget* parent) {
    return StateStack::lottieFace({QStringLiteral("new_work_error.json"), kFaceSize, kFaceSize}, parent);
  });
  // Bound with this widget as context, after both faces are registered for the states it selects.
  controller->face.bind(this, [this](ReadController::Face face) {
    setState(face == ReadController::Face::networkError ? ViewState::error : ViewState::loading);
  });
}

void LoadingOrNetworkError::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::white); }
