#include "common/widgets/two_list.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "common/widgets/p_network_image.h"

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
  if (*bookType == QLatin1String("1")) return QStringLiteral("漫画");
  if (*bookType == QLatin1String("2")) return QStringLiteral("电子书");
  if (*bookType == QLatin1String("3")) return QStringLiteral("听书");
  if (*bookType == QLatin1String("4")) return QStringLiteral("音频");
  return QString();
}

std::optional<QString> TwoList::updateLine(const std::optional<QString>& updateTo,
                                           const std::optional<QString>& bookStatus) {
  if (!updateTo) return std::nullopt;
  if (bookStatus == QStringLiteral("1")) return QStringLiteral("完结");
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

const QImage& TwoList::cover() const { return picture_ ? picture_->image() : cover_; }

void TwoList::resizeEvent(QResizeEvent*) {
  face_ = QPixmap();
  if (picture_) picture_->fit(coverRect().size());
}

void TwoList::setCornerRadius(double radius) {
  radius_ = radius;
  invalidateFace();
}

void TwoList::invalidateFace() {
  face_ = QPixmap();
  update();
}

QRectF TwoList::coverRect() const {
  return QRectF(0, 0, width(), height() * double(kCoverParts) / (kCoverParts + kTextParts));
}

void TwoList::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (face_.isNull() || face_.devicePixelRatio() != ratio) {
    face_ = QPixmap(size() * ratio);
    face_.setDevicePixelRatio(ratio);
    face_.fill(Qt::transparent);
    QPainter onFace(&face_);
    paintFace(onFace);
  }
  QPainter(this).drawPixmap(0, 0, face_);
}

void TwoList::paintFace(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  if (radius_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
  }
  // The card's own white under the face, so that the card beneath need not paint there too.
  p.fillRect(rect(), Qt::white);
  const QRectF coverBox = coverRect();
  if (cover().isNull()) {
    p.fillRect(coverBox, QColor(255, 255, 255, 128));
  } else {
    paintCover(p, coverBox, cover());
  }

  // The texts, one line each, from the top of their part down.
  double y = coverBox.bottom() + 2;
  const double textWidth = width() - 2 * kTextInset;
  const auto line = [&](const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(QRectF(kTextInset, y, textWidth, metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, static_cast<int>(textWidth)));
    y += metrics.height();
  };
  line(fields_.title, cardFont(kTitleFontSize, QFont::Medium));
  const QFont small = cardFont(kLineFontSize, QFont::ExtraLight);
  if (const auto update = updateLine(fields_.updateTo, fields_.bookStatus)) line(*update, small);
  if (fields_.recommendation) line(*fields_.recommendation, small);

  if (const auto label = typeLabel(fields_.bookType)) {
    const QFont font = cardFont(10, QFont::Normal);
    const double w = QFontMetrics(font).horizontalAdvance(*label) + 2 * kTextInset;
    const QRectF box(width() - w, height() - kLabelHeight, w, kLabelHeight);
    p.fillRect(box, QColor(Qt::red));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, *label);
  }
}
