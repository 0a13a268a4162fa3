#include "common/widgets/two_list.h"

#include "data/entities/book_status.h"
#include "data/entities/book_type.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "common/widgets/elided_label.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/pixel_buffers.h"

namespace {

QFont cardFont(int pixelSize, QFont::Weight weight) {
  QFont f;
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  return f;
}

constexpr double kTextInset = 4;

}  // namespace

std::optional<QString> TwoList::typeLabel(const std::optional<QString>& bookType) {
  if (!bookType) return std::nullopt;
  const std::optional<BookType> type = bookTypeOf(*bookType);
  return type ? label(*type) : QString();
}

std::optional<QString> TwoList::updateLine(const std::optional<QString>& updateTo,
                                           const std::optional<QString>& bookStatus) {
  if (!updateTo) return std::nullopt;
  if (bookStatusOf(bookStatus) == BookStatus::finished) return label(BookStatus::finished);
  return QStringLiteral("更新至:") + *updateTo;
}

TwoList::TwoList(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  if (isNetworkCover(fields_.cover)) {
    // Asked for once the card is laid out; the card repaints when the picture arrives.
    picture_ = std::make_unique<NetworkPicture>(this, fields_.cover, [this](bool ok) {
      if (!ok) return;
      invalidateFace();
      emit coverReady();
    });
  } else if (!fields_.cover.isEmpty()) {
    cover_ = QImage(fields_.cover);
  }
}

TwoList::~TwoList() { releaseFace(); }

const QImage& TwoList::cover() const { return picture_ ? picture_->image() : cover_; }

void TwoList::resizeEvent(QResizeEvent*) {
  releaseFace();
  if (picture_) picture_->fit(coverRect().size());
}

void TwoList::setCornerRadius(double radius) {
  radius_ = radius;
  invalidateFace();
}

void TwoList::releaseFace() { PixelBuffers::instance().give(std::move(face_)); }

void TwoList::invalidateFace() {
  releaseFace();
  update();
}

QRectF TwoList::coverRect() const {
  return QRectF(0, 0, width(), height() * double(kCoverParts) / (kCoverParts + kTextParts));
}

void TwoList::layOutTexts() {
  if (textsSize_ == size()) return;
  textsSize_ = size();
  lines_.clear();
  labelWidth_ = 0;
  if (const auto label = typeLabel(fields_.bookType)) {
    labelFont_ = cardFont(10, QFont::Normal);
    label_ = QStaticText(*label);
    label_.setTextFormat(Qt::PlainText);
    label_.prepare(QTransform(), labelFont_);
    labelWidth_ = QFontMetrics(labelFont_).horizontalAdvance(*label) + 2 * kTextInset;
  }
  const double textWidth = width() - 2 * kTextInset;
  // A line beside the type tag at the lower right ends before it.
  const double tagTop = labelWidth_ > 0 ? height() - kLabelHeight : height();
  double y = coverRect().bottom() + kLineGap;
  const auto line = [&](const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const double lineHeight = metrics.height();
    const double room = y + lineHeight > tagTop ? textWidth - labelWidth_ - kTextInset : textWidth;
    QStaticText laid(elidedLine(text, metrics, static_cast<int>(std::max(0.0, room))));
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    lines_.push_back(Line{std::move(laid), font, lineHeight});
    y += lineHeight + kLineGap;
  };
  line(fields_.title, cardFont(kTitleFontSize, QFont::Medium));
  const QFont small = cardFont(kLineFontSize, QFont::ExtraLight);
  if (const auto update = updateLine(fields_.updateTo, fields_.bookStatus)) line(*update, small);
  if (fields_.recommendation) line(*fields_.recommendation, small);
}

void TwoList::paintEvent(QPaintEvent*) {
  layOutTexts();
  const qreal ratio = devicePixelRatioF();
  bool coverShown = !cover().isNull();
  if (coverShown && (face_.isNull() || face_.devicePixelRatio() != ratio)) {
    releaseFace();
    if (std::optional<QImage> buffer = PixelBuffers::instance().take(size() * ratio)) {
      face_ = std::move(*buffer);
      face_.setDevicePixelRatio(ratio);
      face_.fill(Qt::transparent);
      QPainter onFace(&face_);
      paintFace(onFace, true);
    } else {
      // Covers of a screenful arrived at once: this one shows once its face's memory is
      // there, a moment later (drawn directly, the round clip would cost every frame).
      coverShown = false;
      if (!awaitingBuffer_) {
        awaitingBuffer_ = true;
        connect(
            &PixelBuffers::instance(), &PixelBuffers::ready, this,
            [this] {
              awaitingBuffer_ = false;
              update();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
      }
    }
  }
  QPainter p(this);
  if (!face_.isNull()) {
    p.drawImage(0, 0, face_);
  } else {
    paintFace(p, coverShown);
  }
}

void TwoList::paintFace(QPainter& p, bool withCover) const {
  p.setRenderHint(QPainter::Antialiasing);
  if (!withCover) {
    // The placeholder over white is white: the card's rounded white is all of it.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  } else {
    if (radius_ > 0) {
      QPainterPath clip;
      clip.addRoundedRect(QRectF(rect()), radius_, radius_);
      p.setClipPath(clip);
    }
    // The card's own white under the face, so that the card beneath need not paint there too.
    p.fillRect(rect(), Qt::white);
    paintCover(p, coverRect(), cover());
  }

  // The texts, one line each, from the top of their part down.
  double y = coverRect().bottom() + kLineGap;
  p.setPen(QColor(0x33, 0x33, 0x33));
  for (const Line& line : lines_) {
    p.setFont(line.font);
    p.drawStaticText(QPointF(kTextInset, y + (line.height - line.text.size().height()) / 2), line.text);
    // A little air between the lines: CJK glyphs fill their whole height.
    y += line.height + kLineGap;
  }
  if (labelWidth_ > 0) {
    const QRectF box(width() - labelWidth_, height() - kLabelHeight, labelWidth_, kLabelHeight);
    p.fillRect(box, QColor(Qt::red));
    p.setPen(Qt::white);
    p.setFont(labelFont_);
    const QSizeF text = label_.size();
    p.drawStaticText(QPointF(box.center().x() - text.width() / 2, box.center().y() - text.height() / 2), label_);
  }
}
