#pragma once
// What a reader mode shows while its entry list is empty: the loading animation,
// or the network-error animation once the first load has failed. Both faces
// are made once and switched by the controller's face.

#include <QWidget>

class ReadController;

class LoadingOrNetworkError : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFaceSize = 150;

  explicit LoadingOrNetworkError(ReadController* controller, QWidget* parent = nullptr);
  QWidget* loadingFace() const { return loading_; }
  QWidget* errorFace() const { return error_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* loading_;
  QWidget* error_;
};
