/*
 * Paints three kinds of header background. The blurred one follows its picture through follow(),
 * which takes it from the loader's cache or starts load(); both end in reblur(), whose result is
 * what painting draws. The coloured one loads no picture to paint: it looks its colour up in the
 * shared HeaderColorCache and repaints when that changes.
 */
#include "common/widgets/appbar_header_pages.h"

#include <QPainter>
#include <QPointer>

#include "common/services/storage_service.h"
#include "common/widgets/p_network_image.h"
#include "platform/blur.h"
#include "platform/palette.h"

QSize headerScreenSize(const QWidget* widget) { return widget->window()->size(); }

// --- white -------------------------------------------------------------------------

AppbarColorBgHeaderPage::AppbarColorBgHeaderPage(QWidget* parent) : QWidget(parent) {}

QSize AppbarColorBgHeaderPage::sizeHint() const {
  const QSize screen = headerScreenSize(this);
  return {screen.width(), screen.height() / 2};
}

void AppbarColorBgHeaderPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

// --- blurred picture -----------------------------------------------------------------

AppbarImageHeaderPage::AppbarImageHeaderPage(HeaderImage* image, QWidget* parent) : QWidget(parent), image_(image) {
  if (image_) image_->bind(this, [this](const std::optional<NetworkImageRef>& ref) { follow(ref); });
}

QSize AppbarImageHeaderPage::sizeHint() const {
  const QSize screen = headerScreenSize(this);
  return {screen.width(), screen.height() / 2};
}

void AppbarImageHeaderPage::follow(const std::optional<NetworkImageRef>& image) {
  // Counted up even when the picture is removed, so a load still running for the old one finds
  // another number and drops its result.
  const quint64 generation = ++generation_;
  source_ = QImage();
  blurred_ = QImage();
  update();
  if (!image) return;
  const QSize pixels = blurPixels();
  // A picture already decoded at this size is shown without waiting for a load. If the widget has
  // no area yet, reblur() does nothing and the next resize finishes the work.
  if (auto ready = NetworkImageLoader::instance().cached(image->url, pixels)) {
    source_ = *ready;
    reblur();
    return;
  }
  load(*image, pixels, generation);  // not awaited; a newer picture wins
}

QSize AppbarImageHeaderPage::blurPixels() const {
  // A widget without an area is measured by its size hint, so decoding can start before layout.
  // The division by 4 turns 400 x 300 into 100 x 75 before the device pixel ratio is taken into
  // account.
  const QSize shown = width() > 0 && height() > 0 ? size() : sizeHint();
  return NetworkImageLoader::pixelsFor(QSizeF(shown) / kBlurDownscale, devicePixelRatioF());
}

QCoro::Task<> AppbarImageHeaderPage::load(NetworkImageRef image, QSize pixels, quint64 generation) {
  // The widget may be deleted while the load is awaited; the guard has to be tested before any
  // member is read. The picture is taken by value so that it outlives the caller's reference.
  QPointer<AppbarImageHeaderPage> self(this);
  std::optional<QImage> loaded = co_await NetworkImageLoader::instance().load(image.url, pixels, this);
  if (!self || self->generation_ != generation || !loaded) co_return;
  self->source_ = std::move(*loaded);
  self->reblur();
}

void AppbarImageHeaderPage::resizeEvent(QResizeEvent*) { reblur(); }

// Works from the kept source, so a resize cuts and blurs again without a new load.
void AppbarImageHeaderPage::reblur() {
  if (source_.isNull() || width() <= 0 || height() <= 0) return;
  // Cut and blurred once per picture and size, not at every paint.
  const QSize pixels = blurPixels();
  QImage cut(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
  cut.fill(Qt::transparent);
  {
    QPainter p(&cut);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintCover(p, QRectF(QPointF(0, 0), QSizeF(cut.size())), source_);
  }
  // Sigma is scaled to the smaller image: a widget 400 wide cut at 100 pixels is blurred with 20 x
  // 100 / 400 = 5, which looks like 20 once drawn at full width.
  blurred_ = platform::gaussianBlur(cut, kBlurSigma * double(pixels.width()) / width());
  update();
  emit imageShown();
}

void AppbarImageHeaderPage::paintEvent(QPaintEvent*) {
  if (blurred_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(rect()), blurred_);
}

// --- colour from the picture ---------------------------------------------------------------

HeaderColorCache& HeaderColorCache::instance() {
  // The application object must exist before the first call, since it becomes the cache's parent.
  static HeaderColorCache* cache = new HeaderColorCache(qApp);
  return *cache;
}

void HeaderColorCache::put(const NetworkImageRef& image, std::optional<QColor> color) {
  // An empty colour is stored as well: contains() then answers true while colorFor() answers none,
  // which tells a picture without a colour from an unknown one.
  colors_.insert(image, color);
  emit changed();
}

void HeaderColorCache::clear() {
  colors_.clear();
  emit changed();
}

QCoro::Task<std::optional<QColor>> AppbarImageColorBgHeaderPage::calculationCache(NetworkImageRef image, QString id) {
  const QString key = QString::fromLatin1(StorageKeys::kImageBg) + id;
  // A stored colour is answered without loading the picture. The key is built from the id alone.
  if (auto stored = StorageService::to().loadColor(key)) co_return stored;
  std::optional<QColor> color = co_await calculation(std::move(image));
  // A missing colour is not stored, so a failed load is tried again at the next call.
  if (color) StorageService::to().saveColor(key, *color);
  co_return color;
}

QCoro::Task<std::optional<QColor>> AppbarImageColorBgHeaderPage::calculation(NetworkImageRef image) {
  std::optional<QImage> picture =
      co_await NetworkImageLoader::instance().load(image.url, QSize(kColorPixels, kColorPixels));
  if (!picture) co_return std::nullopt;
  co_return platform::dominantColor(*picture);
}

AppbarImageColorBgHeaderPage::AppbarImageColorBgHeaderPage(HeaderImage* image, double topInset, QWidget* parent)
    : QWidget(parent), image_(image), topInset_(topInset) {
  if (image_) {
    image_->bind(this, [this](const std::optional<NetworkImageRef>&) {
      // The size hint switches between empty and the full block as the picture comes and goes, and
      // a repaint alone would not make the parent ask for it again.
      updateGeometry();  // nothing without a picture
      update();
    });
  }
  connect(&HeaderColorCache::instance(), &HeaderColorCache::changed, this, qOverload<>(&QWidget::update));
}

QSize AppbarImageColorBgHeaderPage::sizeHint() const {
  if (!image_ || !image_->value()) return {0, 0};
  // The cast drops the fraction: an inset of 24.5 gives a height of 125.
  return {headerScreenSize(this).width(), static_cast<int>(topInset_ + kHeightBelowInset)};
}

QColor AppbarImageColorBgHeaderPage::shownColor() const {
  if (!image_ || !image_->value()) return Qt::transparent;
  const std::optional<QColor> color = cacheColor().colorFor(*image_->value());
  if (!color) return Qt::transparent;
  QColor shown = *color;
  // The colour's own alpha is kept as a factor: an opaque colour is drawn at 0.8, one at 0.5 is
  // drawn at 0.4.
  shown.setAlphaF(shown.alphaF() * kOpacity);
  return shown;
}

void AppbarImageColorBgHeaderPage::paintEvent(QPaintEvent*) {
  if (!image_ || !image_->value()) return;
  QPainter p(this);
  // In a widget taller than the block, the part below it stays unpainted.
  p.fillRect(QRectF(0, 0, width(), std::min<double>(height(), topInset_ + kHeightBelowInset)), shownColor());
}
