#include "common/utils/list/loading_or_network_error.h"

#include "common/utils/list/read_controller.h"
#include "common/widgets/lottie_face.h"

#include <QPainter>

LoadingOrNetworkError::LoadingOrNetworkError(ReadController* controller, QWidget* parent)
    : QWidget(parent),
      loading_(LottieFaces::create({QStringLiteral("page_loading_anim.json"), kFaceSize, kFaceSize}, this)),
      error_(LottieFaces::create({QStringLiteral("new_work_error.json"), kFaceSize, kFaceSize}, this)) {
  loading_->setObjectName(QStringLiteral("loadingFace"));
  error_->setObjectName(QStringLiteral("networkErrorFace"));
  controller->face.bind(this, [this](ReadController::Face face) {
    loading_->setVisible(face == ReadController::Face::loading);
    error_->setVisible(face == ReadController::Face::networkError);
  });
}

void LoadingOrNetworkError::resizeEvent(QResizeEvent*) {
  const QRect box((width() - kFaceSize) / 2, (height() - kFaceSize) / 2, kFaceSize, kFaceSize);
  loading_->setGeometry(box);
  error_->setGeometry(box);
}

void LoadingOrNetworkError::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::white); }
