#pragma once
// A general channel's endless banner carousel: the next slide every 4 s with an 800 ms
// fast-out-slow-in turn, the centre slide full size and its neighbours smaller beside
// it; each change of the current slide goes to the banner builder (the home header
// follows it).

#include <QPointer>
#include <QTimer>
#include <QWidget>

class BannerBuilder;
class OpenContainerWrapper;
namespace platform {
class AnimationController;
}

struct CarouselMath {
  static constexpr double kEnlargeFactor = 0.3;

  // Slide `index`'s distance from the centre, in slides, at the fractional position
  // `position` of an endless run of `count`: within [-count / 2, count / 2).
  static double offsetOf(int index, double position, int count);
  // The centre slide at full size, the others smaller by the factor (at most one slide away).
  static double scaleFor(double offset) { return 1 - std::min(1.0, std::abs(offset)) * kEnlargeFactor; }
  // The slide at a position (the nearest, wrapped into the run).
  static int pageAt(double position, int count);
};

class BannerCarousel : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kTurnMs = 4000;
  static constexpr int kAnimationMs = 800;

  // `screen`: the window's size, which the slide sizes follow.
  BannerCarousel(BannerBuilder* banner, QSize screen, QWidget* parent = nullptr);

  int count() const { return int(slides_.size()); }
  int currentPage() const { return current_; }
  double position() const;
  // Each slide's box for the wide share of the width (full width, or the cover-shaped share).
  double itemWidth() const;
  QSize slideSize() const { return slideSize_; }
  OpenContainerWrapper* slide(int index) const { return slides_.value(index); }
  // Back to the first slide at once; the turning starts its 4 s again.
  void jumpToPage(int index);
  void nextPage();

 signals:
  void pageChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void place();

  QPointer<BannerBuilder> banner_;
  bool ordinary_;
  double share_;
  QSize slideSize_;
  QList<OpenContainerWrapper*> slides_;
  QList<QWidget*> faces_;  // the slides' pictures, one per slide
  platform::AnimationController* position_;
  QTimer turn_;
  int current_ = 0;
};
