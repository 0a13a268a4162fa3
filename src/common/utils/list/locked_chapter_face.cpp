/*
 * Lays out a centred column of lock, message and button for a chapter that cannot be opened yet.
 * The kind of ask picks the words only; either button just emits `asked`, and the owner decides
 * what follows.
 */
#include "common/utils/list/locked_chapter_face.h"

#include "common/widgets/material_icon.h"
#include "common/widgets/retry_button.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kLockColor(0x66, 0x66, 0x66);
}  // namespace

// The lock box is an empty child that only reserves the lock's square in the layout; the stretches
// above and below keep the column in the middle.
LockedChapterFace::LockedChapterFace(Ask ask, QWidget* parent) : QWidget(parent), lockBox_(new QWidget(this)) {
  const bool signIn = ask == Ask::signIn;
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(kSpacing);
  layout->addStretch(1);
  lockBox_->setFixedSize(kLockSize, kLockSize);
  layout->addWidget(lockBox_, 0, Qt::AlignHCenter);
  // The purchase sheet's own words.
  auto* message =
      new QLabel(signIn ? QStringLiteral("本章需要登录后观看") : QStringLiteral("本章是收费章节，请购买后观看"), this);
  message->setTextFormat(Qt::PlainText);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setStyleSheet(QStringLiteral("color:#666666;font-size:%1px;").arg(kFontSize));
  layout->addWidget(message);
  auto* button = new QPushButton(signIn ? QStringLiteral("登录") : QStringLiteral("购买"), this);
  RetryButton::styleAsPageControl(button);
  connect(button, &QPushButton::clicked, this, &LockedChapterFace::asked);
  layout->addWidget(button, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

void LockedChapterFace::paintLock(QPainter& painter, const QRectF& box) {
  MaterialIcon::paint(painter, box, QStringLiteral("lock"), kLockColor, kLockSize);
}

void LockedChapterFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The layout moves the box on resize, so its geometry, already in this widget's coordinates, is
  // read at each paint.
  paintLock(painter, QRectF(lockBox_->geometry()));
}
