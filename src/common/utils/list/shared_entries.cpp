/*
 * Builds two kinds of list entry, a chapter title and the chapter-end comments card. The title
 * comes either as a label widget or painted directly, and both ways share the font size, centring
 * and eliding so that they look alike. The comments entry wraps a CommentsTile in a box with
 * margins; the tile decides once, from the book id, whether it is a live button or a blank of the
 * same size.
 */
#include "common/utils/list/shared_entries.h"

#include "common/utils/pop/page_host.h"
#include "common/widgets/elided_label.h"
#include "data/entities/book_type.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

QWidget* TitleBuilder::builder(QWidget* parent, int, double) {
  auto* label = new ElidedLabel(title, parent);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(kFontSize);
  label->setFont(font);
  label->setFixedHeight(static_cast<int>(height));
  return label;
}

void TitleBuilder::paintItem(QPainter& painter, const QRectF& box) const {
  QFont font = painter.font();
  font.setPixelSize(kFontSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, elidedLine(title, painter.fontMetrics(), int(box.width())));
}

CommentsTile::CommentsTile(QString bookId, QString chapterId, SectionSignPtr sign, double height, PageHost* host,
                           QWidget* parent)
    : QAbstractButton(parent),
      bookId_(std::move(bookId)),
      chapterId_(std::move(chapterId)),
      sign_(std::move(sign)),
      host_(host),
      height_(height),
      local_(isLocalBook(bookId_)) {
  setFixedSize(sizeHint());
  if (local_) {
    // A local book's tile keeps its space, but clicks pass through it and no handler is connected;
    // paintEvent draws nothing for it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    return;
  }
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, &CommentsTile::open);
}

QSize CommentsTile::sizeHint() const { return {static_cast<int>(kWidth), static_cast<int>(height_)}; }

QString CommentsTile::label() const {
  return QStringLiteral("章节评论 ") + QString::number(sign_ ? sign_->num : 0) + QStringLiteral(" >>");
}

void CommentsTile::open() {
  // host_ is a QPointer, so a tap after the host is gone does nothing.
  if (host_) host_->openComments(BottomPopEventType::chapterComment, CommentsObject{bookId_, chapterId_, sign_});
}

void CommentsTile::paintEvent(QPaintEvent*) {
  if (local_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the shadow drawn 2 px lower: in a tile 60 px high the card spans 2
  // to 56 and its shadow 4 to 58.
  const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 0x22));
  painter.drawRoundedRect(card.translated(0, 2), 10, 10);
  painter.setBrush(isDown() ? QColor(0xE4, 0xE8, 0xFF) : QColor(Qt::white));
  painter.drawRoundedRect(card, 10, 10);
  QFont font = painter.font();
  font.setPixelSize(14);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(card, Qt::AlignCenter, label());
}

QWidget* Comments::builder(QWidget* parent, int, double) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(margin.toMargins());
  layout->addWidget(new CommentsTile(bookId, chapterId, sign, height, host, box), 0, Qt::AlignCenter);
  return box;
}
