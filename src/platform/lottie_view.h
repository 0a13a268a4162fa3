#pragma once
// Plays a bodymovin animation from a Qt resource: looped or once, frame by frame
// on platform::Clock time, drawn at the screen's pixel ratio.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace platform {

class LottieView : public QWidget {
  Q_OBJECT
 public:
  // `resource` is a Qt resource path such as ":/assets/lottie/page_loading_anim.json".
  LottieView(const QString& resource, bool loop, QWidget* parent = nullptr);
  ~LottieView() override;

  bool isLoaded() const { return animation_ != nullptr; }
  bool loops() const { return loop_; }
  int frameCount() const;
  double frameRate() const;
  // The frame that shows now, by the time since the animation started.
  int currentFrame() const;
  // A once-played animation stops on its last frame.
  bool isFinished() const;

  // The frame drawn into a picture of `logicalSize` at `devicePixelRatio`; transparent where
  // nothing is drawn, empty when the animation could not be loaded.
  QImage renderFrame(int frame, QSize logicalSize, qreal devicePixelRatio) const;

  // Starts again from the first frame.
  void restart();

  QSize sizeHint() const override;

 signals:
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();
  void scheduleTick();

  QString resource_;
  bool loop_;
  std::unique_ptr<rlottie::Animation> animation_;
  QSize designSize_;
  qint64 startMs_ = 0;
  QTimer frames_;
  // The last picture drawn, kept while frame, size and ratio stay the same.
  mutable QImage cached_;
  mutable int cachedFrame_ = -1;
  bool finishedSignalled_ = false;
};

}  // namespace platform
