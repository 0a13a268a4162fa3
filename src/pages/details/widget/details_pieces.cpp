/*
 * Small building blocks shared by the page's parts: functions that make labels and lines or retire
 * a widget, and a box that paints a cover. CoverBox picks its source once, in the constructor, and
 * paints a plain background until an image is there.
 */
#include "pages/details/widget/details_pieces.h"

#include "common/widgets/elided_label.h"
#include "common/widgets/network_picture.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/two_list.h"
#include "pages/details/details_style.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace details_pieces {

namespace {

void styleLabel(QLabel* label, int pixelSize, bool bold, const QString& name) {
  // Changes a copy of the label's own font, so its family and other traits stay.
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  label->setFont(f);
  if (!name.isEmpty()) label->setObjectName(name);
}

}  // namespace

QLabel* plainLabel(const QString& text, int pixelSize, bool bold, QWidget* parent, const QString& name) {
  auto* label = new QLabel(text, parent);
  // QLabel otherwise guesses the format and would render text that looks like HTML.
  label->setTextFormat(Qt::PlainText);
  styleLabel(label, pixelSize, bold, name);
  return label;
}

ElidedLabel* serverLabel(int pixelSize, bool bold, QWidget* parent, const QString& name) {
  auto* label = new ElidedLabel(QString(), parent);
  styleLabel(label, pixelSize, bold, name);
  // The row's shares decide the width, not the text.
  QSizePolicy policy = label->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  label->setSizePolicy(policy);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: %1;").arg(details_style::kLine.name()));
  return line;
}

void discard(QWidget* part) {
  part->hide();
  part->deleteLater();
}

CoverBox::CoverBox(QString cover, int height, QWidget* parent) : QWidget(parent), cover_(std::move(cover)) {
  setFixedHeight(height);
  // Qt no longer clears the background before painting, so paintEvent() must cover the whole box
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (TwoList::isNetworkCover(cover_)) {
    picture_ = std::make_unique<NetworkPicture>(this, cover_, [this](bool ok) {
      // After a failed load image_ stays null and the box keeps its plain colour.
      if (!ok) return;
      image_ = picture_->image();
      update();
    });
  } else if (!cover_.isEmpty()) {
    image_.load(cover_);
  }
}

// Defined here, where NetworkPicture is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CoverBox::~CoverBox() = default;

void CoverBox::resizeEvent(QResizeEvent*) {
  if (picture_) picture_->fit(size());
}

void CoverBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), details_style::kLine);
  if (!image_.isNull()) paintCover(p, QRectF(rect()), image_);
}

}  // namespace details_pieces
