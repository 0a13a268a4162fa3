/*
 * Shows one comic page with a progress, picture or error face. showFile chooses between one decode
 * of the whole picture and, for a tall vertical strip, a preview plus bands that paintBands
 * requests as they are exposed. Decodes are coroutines: generation_, raised by showFile and
 * showImage, tells a resumed one that its result is outdated. Results end in setFace or update,
 * which repaint the widget. Failures go to the subclass through onDecodeFailed, and a width that
 * has settled goes to widthSettled.
 */
#include "pages/comic/widgets/page_picture.h"

#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/retry_button.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <QResizeEvent>
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

// Works out the column from the top down after shrinking it to the box. With a 50 icon, a text and
// a button 32 high, the column is 50+4+17+8+32 = 111. A box 90 high cuts the icon to 29. A box 70
// high stops it at kMinIcon, 16, which leaves 77, so the gaps are scaled by 1 - 7/12 and shrink
// from 12 to 5 in all.
ErrorFaceLayout ErrorFaceLayout::compute(QSizeF box, double iconSide, bool hasText, QSizeF button) {
  double textGap = hasText ? kTextGap : 0;
  const double text = hasText ? kTextHeight : 0;
  double buttonGap = button.isEmpty() ? 0 : kButtonGap;
  const double buttonHeight = button.isEmpty() ? 0 : button.height();
  double icon = iconSide;
  // Captures by reference, so a later call counts the icon and gaps as already shrunk.
  const auto column = [&] { return icon + textGap + text + buttonGap + buttonHeight; };
  if (column() > box.height()) icon = std::max(kMinIcon, icon - (column() - box.height()));
  if (column() > box.height()) {
    const double gaps = textGap + buttonGap;
    const double keep = gaps > 0 ? std::max(0.0, 1 - (column() - box.height()) / gaps) : 0;
    textGap *= keep;
    buttonGap *= keep;
  }
  ErrorFaceLayout face;
  // Clamped at 0 so that the column never starts above the box.
  double y = std::max(0.0, (box.height() - column()) / 2);
  face.icon = QRectF((box.width() - icon) / 2, y, icon, icon);
  y += icon + textGap;
  if (hasText) face.text = QRectF(0, y, box.width(), text);
  y += text + buttonGap;
  if (!button.isEmpty()) face.button = QRectF((box.width() - button.width()) / 2, y, button.width(), button.height());
  return face;
}

// A NaN side fails the comparison too and gives none. A page of 800 by 1200 gives 1.5.
std::optional<double> PagePicture::aspectOf(double width, double height) {
  if (width > 0 && height > 0) return height / width;
  return std::nullopt;
}

PagePicture::PagePicture(Axis axis, std::optional<double> aspect, QWidget* parent)
    : QWidget(parent), axis_(axis), aspect_(aspect), spinner_(new CircularProgress(this)) {
  // A vertical page takes its height from heightForWidth, so its policy is Fixed; a horizontal one
  // fills the height it is given.
  QSizePolicy policy(QSizePolicy::Preferred, axis == Axis::vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  policy.setHeightForWidth(axis == Axis::vertical);
  setSizePolicy(policy);
  spinner_->setFixedSize(kIconBox, kIconBox);
  // A single-shot timer that resizeEvent restarts on further width changes, so a drag of the
  // window ends in one widthSettled call with the last width.
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  connect(settle_, &QTimer::timeout, this, [this] { widthSettled(width()); });
  placeChildren();
}

// Asks isHidden, not isVisible: the latter is also false while an ancestor is not shown yet.
bool PagePicture::hasRetryButton() const { return face_ == Face::error && retry_ && !retry_->isHidden(); }

void PagePicture::setRetryVisible(bool visible) {
  if (!visible) {
    if (retry_) retry_->hide();
    return;
  }
  if (!retry_) {
    // Made on first need: a styled button costs more than the rest of a page that shows fine.
    retry_ = new RetryButton(this);
    connect(retry_, &QPushButton::clicked, this, &PagePicture::retryClicked);
  }
  retry_->show();
  placeChildren();
}

// The known aspect wins, so the height is right before any decode: 375 wide at 1.5 gives 563.
// Without it the decoded picture's own ratio serves, and until then the placeholder height.
int PagePicture::heightForWidth(int width) const {
  if (aspect_) return static_cast<int>(std::lround(width * *aspect_));
  if (face_ == Face::image && !image_.isNull() && decodedWidth_ > 0 && !banded_)
    return static_cast<int>(std::lround(double(image_.height()) * width / image_.width()));
  return kPlaceholderHeight;
}

QSize PagePicture::sizeHint() const {
  const int w = width() > 0 ? width() : 375;
  return {w, heightForWidth(w)};
}

// In device pixels: 375 wide on a screen with ratio 2 asks for 750. At least 1, so a widget
// without a width still makes a valid request.
int PagePicture::targetWidthPx() const {
  return std::max(1, static_cast<int>(std::lround(width() * devicePixelRatioF())));
}

void PagePicture::setFace(Face face) {
  face_ = face;
  // The spinner stands for progress of unknown extent; with a value, paintEvent draws a ring
  // instead. progress_ must therefore be set before this call.
  spinner_->setVisible(face == Face::progress && !progress_);
  placeChildren();
  update();
}

// Walks up the parents and clips to each one's box, moved into this widget's coordinates. A page
// 3000 high at y = -1000 in a parent 800 high gets offset -1000, so the parent covers its rows
// from 1000 on, 800 of them.
QRect PagePicture::shownPart() const {
  QRect part = rect();
  QPoint offset;  // where this box lies in the ancestor looked at
  const QWidget* child = this;
  for (const QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
    offset += child->pos();
    part &= QRect(-offset, parent->size());
    // A window's pos() is on the screen, not in a parent, so the walk ends here.
    if (parent->isWindow()) break;
    child = parent;
  }
  return part.isEmpty() ? rect() : part;
}

void PagePicture::setHorizontalAlignment(Qt::Alignment alignment) {
  horizontal_ = alignment & Qt::AlignHorizontal_Mask;
  update();
}

std::optional<QRectF> PagePicture::imageRect() const {
  if (image_.isNull()) return std::nullopt;
  // Vertical pages cover their box, a hair larger so that neighbours leave no seam;
  // paged ones fit inside theirs.
  const QRectF box = rect();
  const QSizeF imageSize = image_.size();
  const double sx = box.width() / imageSize.width(), sy = box.height() / imageSize.height();
  // The larger scale covers the box, the smaller fits inside it. A 750x1000 picture in a 375x500
  // box scales by 0.5 both ways, and the overscale makes it 375.375x500.5.
  const QSizeF drawn = imageSize * ((axis_ == Axis::vertical ? std::max(sx, sy) : std::min(sx, sy)) * kOverscale);
  double left = box.center().x() - drawn.width() / 2;
  if (axis_ == Axis::horizontal && horizontal_ == Qt::AlignRight) left = box.right() - drawn.width();
  if (axis_ == Axis::horizontal && horizontal_ == Qt::AlignLeft) left = box.left();
  return QRectF(QPointF(left, box.center().y() - drawn.height() / 2), drawn);
}

ErrorFaceLayout PagePicture::errorFace() const {
  const bool button = retry_ && !retry_->isHidden();
  const QSizeF buttonSize = button ? QSizeF(retry_->sizeHint()) : QSizeF();
  // Laid out in the part of the page on screen: a tall page's face is where it is seen.
  const QRectF part = shownPart();
  // compute works from a box at the origin, so the parts are moved to the visible part afterwards.
  ErrorFaceLayout face = ErrorFaceLayout::compute(part.size(), kIconBox, !errorText_.isEmpty(), buttonSize);
  face.icon.translate(part.topLeft());
  face.text.translate(part.topLeft());
  face.button.translate(part.topLeft());
  return face;
}

void PagePicture::placeChildren() {
  // A page far taller than the screen shows its faces where it is seen, not at its middle.
  const QRect part = face_ == Face::image ? rect() : shownPart();
  const int x = part.x() + part.width() / 2, y = part.y() + part.height() / 2;
  spinner_->move(x - kIconBox / 2, y - kIconBox / 2);
  if (!retry_) return;
  // The size must be current before the button is placed by its top left corner.
  retry_->adjustSize();
  if (!retry_->isHidden()) retry_->move(errorFace().button.topLeft().toPoint());
}

// The error and progress faces follow the visible part, which changes as the page is scrolled. A
// picture fills its box wherever that is, so it needs nothing here.
void PagePicture::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (face_ == Face::image) return;
  placeChildren();
  update();
}

void PagePicture::showProgress(std::optional<double> value) {
  progress_ = value;
  previewPending_ = false;
  setRetryVisible(false);
  setFace(Face::progress);
}

// The text is stored before the button is shown, because setRetryVisible already places the button
// below it.
void PagePicture::showError(const QString& text, bool retry) {
  errorText_ = text;
  previewPending_ = false;
  setRetryVisible(retry);
  progress_.reset();
  setFace(Face::error);
}

// Called again with the same path for a new width, it keeps the old preview. The face is not
// changed here, so what is on screen stays until a result comes.
void PagePicture::showFile(const QString& path, bool unscramble) {
  if (path != path_) preview_ = QImage();
  path_ = path;
  unscramble_ = unscramble;
  bands_.clear();
  bandsAsked_.clear();
  // Decodes still running carry the older number and drop their results when they resume.
  const quint64 generation = ++generation_;
  const int width = targetWidthPx();
  decodedWidth_ = width;
  // The height at the shown width decides whether the picture comes whole or in bands.
  QSize source;
  if (aspect_) source = QSize(1000, static_cast<int>(std::lround(1000 * *aspect_)));
  const QSize header = unscramble ? QSize() : ComicImageDecoder::sourceSizeOf(path);
  if (header.isValid()) source = header;
  // The decoder does not enlarge, hence the min. An 800x12000 file at 750 pixels comes out 11250
  // high, above kBandThreshold, so a vertical page is banded.
  const double shownHeight = source.isValid() && source.width() > 0
                                 ? double(source.height()) * std::min(width, source.width()) / source.width()
                                 : 0;
  banded_ = axis_ == Axis::vertical && shownHeight > kBandThreshold &&
            static_cast<qint64>(source.width()) * source.height() <= ComicImageDecoder::kMaxSourcePixels;
  if (banded_) {
    // Without an aspect, heightForWidth would fall back to the placeholder height, as a banded
    // page has no whole image_.
    if (!aspect_) aspect_ = double(source.height()) / source.width();
    updateGeometry();
    image_ = QImage();
    placeBands(header);
    // The preview of another width stays until this one comes: it is the same picture.
    const DecodeRequest request{path, unscramble, width, std::nullopt, true};
    if (auto preview = ComicImageDecoder::instance().cached(request)) {
      takePreview(std::move(*preview));
      return;
    }
    // Lets paintEvent paint and request bands while the preview is decoding. Set before
    // decodeWhole starts, since takePreview clears it.
    previewPending_ = true;
    update();
    decodeWhole(request, generation);
    return;
  }
  const DecodeRequest request{path, unscramble, width, std::nullopt};
  decodeWhole(request, generation);
}

// Sets the row space in which bands are counted. An 800x12000 file gives 750x11250 for a width of
// 750, but stays 800x12000 for 1080. An invalid source falls back on aspect_.
void PagePicture::placeBands(QSize source) {
  QSize space(decodedWidth_, static_cast<int>(std::lround(decodedWidth_ * aspect_.value_or(1))));
  if (source.isValid() && source.width() > 0) {
    // As the decoder scales it: never wider than the file.
    space = decodedWidth_ < source.width()
                ? QSize(decodedWidth_, std::max(1, static_cast<int>(std::lround(double(source.height()) *
                                                                                decodedWidth_ / source.width()))))
                : source;
  }
  // With the same space, bands decoded or asked for ahead of the preview still fit and are kept;
  // otherwise their rows mean something else and they go.
  if (space == bandSpace_) return;
  bandSpace_ = space;
  bands_.clear();
  bandsAsked_.clear();
}

// Raising generation_ keeps a file decode still under way from replacing this picture. The width
// is read before the image is moved away.
void PagePicture::showImage(QImage image) {
  ++generation_;
  banded_ = false;
  previewPending_ = false;
  bands_.clear();
  preview_ = QImage();
  decodedWidth_ = image.width();
  takeImage(std::move(image));
}

// No updateGeometry here: showFile has already fixed the height through aspect_. imageShown may
// come a second time for one file when a band arrived first.
void PagePicture::takePreview(QImage preview) {
  preview_ = std::move(preview);
  previewPending_ = false;
  progress_.reset();
  setRetryVisible(false);
  setFace(Face::image);
  emit imageShown();
}

void PagePicture::takeImage(QImage image) {
  image_ = std::move(image);
  image_.setDevicePixelRatio(1);
  progress_.reset();
  setRetryVisible(false);
  setFace(Face::image);
  // After setFace, because heightForWidth uses the picture's ratio only on the image face.
  updateGeometry();
  emit imageShown();
}

// The request is taken by value so that it lives in the coroutine's frame across the await.
QCoro::Task<> PagePicture::decodeWhole(DecodeRequest request, quint64 generation) {
  QPointer<PagePicture> self = this;
  const DecodeResult result = co_await ComicImageDecoder::instance().decode(request);
  // The widget may be destroyed during the await, so self is tested before generation_, a member,
  // is read.
  if (!self || generation != generation_) co_return;
  if (!result.ok()) {
    onDecodeFailed(result.failure);
    co_return;
  }
  if (!request.preview) {
    takeImage(result.image);
    co_return;
  }
  // A scrambled file's header was not read before: the real size places the bands.
  if (unscramble_ && result.sourceSize.isValid()) placeBands(result.sourceSize);
  takePreview(result.image);
}

QCoro::Task<> PagePicture::decodeBand(DecodeRequest request, int band, quint64 generation) {
  QPointer<PagePicture> self = this;
  const DecodeResult result = co_await ComicImageDecoder::instance().decode(request);
  if (!self || generation != generation_) co_return;
  if (!result.ok()) {
    onDecodeFailed(result.failure);
    co_return;
  }
  // paintBands removes a band from bandsAsked_ once it is out of range, and its late result ends
  // here.
  if (!bandsAsked_.contains(band)) co_return;
  bands_[band] = result.image;
  update();
  if (face_ != Face::image) {
    // The band on screen came before the preview of the whole: the picture shows.
    progress_.reset();
    setRetryVisible(false);
    setFace(Face::image);
    emit imageShown();
  }
}

void PagePicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The height follows the width: layouts must ask again.
  if (event->oldSize().width() != event->size().width()) {
    if (hasHeightForWidth()) updateGeometry();
    // The first layout comes from an invalid old size, width -1, and starts no timer.
    if (event->oldSize().width() > 0) settle_->start(platform::Clock::timerMs(kSettleMs));
  }
  placeChildren();
}

void PagePicture::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  // Bands can paint before the preview arrives, whichever face is set; showProgress and showError
  // clear previewPending_ to bring their own face back.
  if (banded_ && (face_ == Face::image || previewPending_)) {
    paintBands(p, event->rect());
    return;
  }
  if (const std::optional<QRectF> drawn = face_ == Face::image ? imageRect() : std::nullopt) {
    // Decoded at the shown size already: smoothing a scale this close to 1 changes
    // nothing one can see and costs a full resample of the picture every frame.
    const double devicePixels = drawn->width() * p.device()->devicePixelRatioF() / image_.width();
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(devicePixels - 1) > kSmoothFrom);
    p.drawImage(*drawn, image_);
    return;
  }
  const QPointF centre = QRectF(shownPart()).center();
  if (face_ == Face::progress && progress_) {
    const QRectF ring(centre.x() - kIconBox / 2.0 + 4, centre.y() - kIconBox / 2.0 + 4, kIconBox - 8, kIconBox - 8);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 4));
    // Qt counts in sixteenths of a degree from three o'clock, counter-clockwise. The arc starts at
    // the top and the minus runs it clockwise: 0.25 gives -1440, a quarter turn.
    p.drawArc(ring, 90 * 16, -static_cast<int>(std::clamp(*progress_, 0.0, 1.0) * 360 * 16));
    return;
  }
  if (face_ == Face::error) {
    const ErrorFaceLayout face = errorFace();
    // Paged, the pictures lie on the reader's dark ground; scrolled, on white.
    const bool darkGround = axis_ == Axis::horizontal;
    MaterialIcon::paint(p, face.icon, QStringLiteral("broken_image"),
                        darkGround ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x75, 0x75, 0x75),
                        static_cast<int>(face.icon.height()));
    if (!face.text.isEmpty()) {
      QFont font = p.font();
      font.setPixelSize(kErrorFontSize);
      p.setFont(font);
      p.setPen(darkGround ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x61, 0x61, 0x61));
      p.drawText(face.text, Qt::AlignHCenter | Qt::AlignVCenter, errorText_);
    }
  }
}

// Turns the exposed pixels into bands, forgets distant ones and draws or requests the rest. A
// strip of 11250 rows shown 5625 high has 0.5 pixels per row and 11 bands. Exposing 2000 to 2799
// needs rows 4000 to 5598, so bands 3 to 5.
void PagePicture::paintBands(QPainter& p, const QRect& exposed) {
  if (bandSpace_.isEmpty() || height() <= 0) return;
  // Only the bands that the exposed part needs are decoded and kept.
  const double shownPerRow = double(height()) / bandSpace_.height();
  const int bandCount = (bandSpace_.height() + kBandHeight - 1) / kBandHeight;
  const int firstBand = std::max(0, static_cast<int>(exposed.top() / shownPerRow) / kBandHeight);
  const int lastBand = std::min(bandCount - 1, static_cast<int>(exposed.bottom() / shownPerRow) / kBandHeight);
  // One neighbour on either side is kept but not requested, so a small scroll back finds it ready.
  const auto outOfRange = [&](int band) { return band < firstBand - 1 || band > lastBand + 1; };
  std::erase_if(bands_, [&](const auto& entry) { return outOfRange(entry.first); });
  // A band still decoding that is no longer needed is dropped when it arrives.
  std::erase_if(bandsAsked_, [&](const auto& entry) { return outOfRange(entry.first); });
  for (int band = firstBand; band <= lastBand; ++band) {
    const QRect rows(0, band * kBandHeight, bandSpace_.width(),
                     std::min(kBandHeight, bandSpace_.height() - band * kBandHeight));
    auto found = bands_.find(band);
    if (found == bands_.end() && !bandsAsked_.contains(band)) {
      // Marked before the decode starts, so that further paints do not request it again and
      // decodeBand finds it wanted.
      bandsAsked_[band] = true;
      const DecodeRequest request{path_, unscramble_, decodedWidth_, rows};
      if (auto decoded = ComicImageDecoder::instance().cached(request)) {
        found = bands_.emplace(band, std::move(*decoded)).first;
      } else {
        decodeBand(request, band, generation_);
      }
    }
    const QRectF shown(0, rows.top() * shownPerRow, width(), rows.height() * shownPerRow);
    if (found != bands_.end()) {
      p.drawImage(QRectF(shown.topLeft(), QSizeF(width(), found->second.height() * shownPerRow)), found->second);
    } else if (!preview_.isNull()) {
      // Until the band comes, the preview's rows stand in for it.
      const QRectF part = shown.intersected(QRectF(exposed));
      // Preview pixels per widget pixel: a preview 150 wide under a box 375 wide gives 0.4.
      const double sx = preview_.width() / double(width()), sy = preview_.height() / double(height());
      p.drawImage(part, preview_, QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy));
    }
  }
}
