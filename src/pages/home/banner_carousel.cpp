/*
 * Shows the banner's slides as an endless row driven by one number, the animated position. Timer
 * turns and jumps change that number; each change lays the slides out again and, when the nearest
 * page differs, tells the banner and the listeners. The position is not wrapped as turns add up:
 * the two math helpers fold it into the slide count, so the last slide runs on into the first. The
 * timer runs only while the carousel is shown and has at least two slides.
 */
#include "pages/home/banner_carousel.h"

#include "common/widgets/network_picture.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "pages/home/home_style.h"
#include "pages/home/vw_channel_builder.h"
#include "platform/animation_controller.h"
#include "platform/clock.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Turns keep adding to the position, so the animation's bounds lie far beyond what a run can
// reach.
constexpr double kBigBound = 1e12;

// One slide's picture: filling its box (full width, with the note at the lower right)
// or stretched (cover-shaped).
class SlideFace : public QWidget {
 public:
  SlideFace(Movies slide, bool ordinary)
      : slide_(std::move(slide)), ordinary_(ordinary), picture_(this, slide_.picUrl, [this](bool ok) {
          if (ok) update();
        }) {}

  // The largest box the slide takes (the centre one's): decoded for that once, so
  // that a slide growing into the centre needs no second fetch.
  void fitLargest(const QSizeF& box) { picture_.fit(box); }

 protected:
  void resizeEvent(QResizeEvent*) override { picture_.fit(size()); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    if (const QImage& image = picture_.image(); !image.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      if (ordinary_) {
        paintCover(p, QRectF(rect()), image);
      } else {
        p.drawImage(QRectF(rect()), image);
      }
    }
    if (ordinary_ && !slide_.note.isEmpty()) {
      QFont f = font();
      f.setPixelSize(12);
      p.setFont(f);
      // The text is centred, so the 16 extra pixels leave 8 on each side.
      const int w = QFontMetrics(f).horizontalAdvance(slide_.note) + 16;
      const QRect tag(width() - w, height() - home_style::kNoteHeight, w, home_style::kNoteHeight);
      QPainterPath path;
      // The shape reaches 12 pixels past the tag on the right and bottom, and the clip cuts that
      // off, so only the upper left corner looks round.
      path.addRoundedRect(QRectF(tag).adjusted(0, 0, 12, 12), 12, 12);
      p.setRenderHint(QPainter::Antialiasing);
      p.setClipRect(tag);
      p.fillPath(path, QColor(0, 0, 0, 110));
      p.setPen(Qt::white);
      p.drawText(tag, Qt::AlignCenter, slide_.note);
    }
  }

 private:
  // Must stay declared before picture_, whose initialiser reads the address from this member; the
  // constructor's parameter has been moved from by then.
  Movies slide_;
  bool ordinary_;
  NetworkPicture picture_;
};

}  // namespace

// Signed distance in slides from the position to the slide, by the shorter way round, from
// -count/2 up to but not including count/2. With 5 slides at position 4, slide 0 gives -4, which
// becomes 1: it stands just right of the last one.
double CarouselMath::offsetOf(int index, double position, int count) {
  if (count <= 0) return 0;
  double d = std::fmod(index - position, double(count));
  if (d < -count / 2.0) d += count;
  if (d >= count / 2.0) d -= count;
  return d;
}

int CarouselMath::pageAt(double position, int count) {
  if (count <= 0) return 0;
  const long long nearest = std::llround(position);
  // The remainder of a negative number is negative in C++, hence the added count: position -1 of 5
  // gives -1, then 4.
  return int(((nearest % count) + count) % count);
}

// The banner must not be null here, though later updates check it. Its items are read once, so the
// slides stay those of this moment.
BannerCarousel::BannerCarousel(BannerBuilder* banner, QSize screen, QWidget* parent)
    : QWidget(parent),
      banner_(banner),
      ordinary_(banner->kind() == BannerBuilder::Kind::ordinary),
      position_(new platform::AnimationController(this, kAnimationMs, -kBigBound, kBigBound)) {
  const QSizeF slide = ordinary_ ? QSizeF(screen.width(), home_style::kOrdinaryBannerHeight)
                                 : BannerBuilder::fractionSlideSize(QSizeF(screen));
  // The part of the width one slide takes, at least half: a 300 wide slide on a 375 wide screen
  // gives 0.8. The inner max avoids dividing by a zero width.
  share_ = ordinary_ ? 1.0 : std::max(0.5, slide.width() / std::max(1, screen.width()));
  slideSize_ = slide.toSize();
  setFixedHeight(slideSize_.height() + (ordinary_ ? 0 : 10));
  for (const Movies& movie : banner->items()) {
    const bool ordinary = ordinary_;
    OpenContainerWrapper::Card card{.bookId = movie.bookId,
                                    .cover = movie.picUrl,
                                    .radius = ordinary ? 4.0 : 20.0,
                                    .closedBuilder = [this, movie, ordinary] {
                                      // Faces are listed in the order their builders run, and
                                      // place() pairs them with the slides by index, so the two
                                      // orders have to agree.
                                      auto* face = new SlideFace(movie, ordinary);
                                      faces_ << face;
                                      return face;
                                    }};
    slides_ << new OpenContainerWrapper(std::move(card), this);
  }
  connect(position_, &platform::AnimationController::valueChanged, this, [this] {
    place();
    const int page = CarouselMath::pageAt(position(), count());
    if (page == current_) return;
    current_ = page;
    if (banner_) banner_->setCurrent(page);
    emit pageChanged(page);
  });
  // Set only after the slot is connected, so that a change it signals is laid out too.
  position_->setValue(0);
  turn_.setInterval(platform::Clock::timerMs(kTurnMs));
  connect(&turn_, &QTimer::timeout, this, &BannerCarousel::nextPage);
}

double BannerCarousel::position() const { return position_->value(); }

double BannerCarousel::itemWidth() const { return share_ * width(); }

void BannerCarousel::nextPage() {
  if (count() < 2) return;
  // From the slide a turn under way lands on.
  const double from = position_->isAnimating() ? std::ceil(position() - 1e-9) : std::round(position());
  position_->animateTo(from + 1, kAnimationMs, platform::Curve::fastOutSlowIn);
}

void BannerCarousel::jumpToPage(int index) {
  position_->setValue(index);
  place();
  // Restarting gives the chosen page a full interval; a stopped timer stays stopped, as while
  // hidden.
  if (turn_.isActive()) turn_.start();
}

void BannerCarousel::showEvent(QShowEvent*) {
  place();
  // Turns only while it can be seen.
  if (count() > 1) turn_.start();
}

void BannerCarousel::hideEvent(QHideEvent*) { turn_.stop(); }

void BannerCarousel::resizeEvent(QResizeEvent*) { place(); }

void BannerCarousel::place() {
  const double item = itemWidth();
  const double pictureWidth = ordinary_ ? item : std::min<double>(item, slideSize_.width());
  const double centre = width() / 2.0;
  for (int i = 0; i < count(); ++i) {
    const double d = CarouselMath::offsetOf(i, position(), count());
    const double scale = CarouselMath::scaleFor(d);
    const double w = pictureWidth * scale, h = slideSize_.height() * scale;
    // At width 375 and share 0.8 a slide's step is 300: the centre slide, 300 wide at scale 1,
    // starts at 187.5 - 150 = 37.5, and its right neighbour is centred at 487.5.
    const double x = centre + d * item - w / 2;
    const QRect box(int(std::lround(x)), int(std::lround((slideSize_.height() - h) / 2)), int(std::lround(w)),
                    int(std::lround(h)));
    OpenContainerWrapper* slide = slides_[i];
    // A slide whose face is not built yet yields null here and is only positioned. The largest box
    // is given before setGeometry, whose resize event reports the present one.
    if (auto* face = static_cast<SlideFace*>(faces_.value(i)))
      face->fitLargest(QSizeF(pictureWidth, slideSize_.height()));
    slide->setGeometry(box);
    // Slides wholly outside the carousel are hidden; one that shows a single pixel column stays
    // visible.
    slide->setVisible(box.right() >= 0 && box.left() < width());
  }
}
