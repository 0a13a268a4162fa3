/*
 * Covers a page with a small centred card after a chapter failed to open. The controller's
 * openFailed leads to showFor, which keeps the chapter in `failed_` and starts listening to
 * presses. A retry, a press elsewhere in the window or a fitting change of the data cache ends in
 * dismiss, which forgets the chapter and stops listening.
 */
#include "common/utils/list/chapter_open_failure.h"

#include "common/utils/list/read_controller.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/base/press_area.h"
#include "common/widgets/retry_button.h"
#include "platform/page_layers.h"
#include "platform/pointer_router.h"
#include "platform/widget_watch.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

ChapterOpenFailure::ChapterOpenFailure(ReadController* controller, QWidget* page)
    : QWidget(page), controller_(controller) {
  setObjectName(QStringLiteral("chapterOpenFailure"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  auto* message = new QLabel(QStringLiteral("网络错误"), this);
  message->setTextFormat(Qt::PlainText);
  message->setAlignment(Qt::AlignCenter);
  message->setStyleSheet(QStringLiteral("color:#333333;font-size:15px;"));
  layout->addWidget(message, 0, Qt::AlignCenter);
  auto* retry = new RetryButton(this);
  layout->addWidget(retry, 0, Qt::AlignCenter);
  // A press on the card is the card's, not a turn of the page beneath.
  PressArea::attach(this, PressOwner::control);
  platform::PageLayers::place(this, platform::PageLayer::panel);
  hide();

  connect(retry, &QPushButton::clicked, this, [this] {
    // dismiss sets `failed_` to -1, so the chapter is copied before the call.
    const int chapter = failed_;
    dismiss();
    if (controller_ && chapter >= 0)
      detached(discardResult(controller_->openChapter(chapter)), QStringLiteral("chapter retry"));
  });
  connect(controller, &ReadController::openFailed, this, &ChapterOpenFailure::showFor);
  // A refreshPage change leaves the card up; every other type takes it down.
  connect(&controller->dataCache(), &DataCacheBase::changes, this, [this](LoadChapterState state) {
    if (state.type != RefreshType::refreshPage) dismiss();
  });
  // The card sits in no layout of the page, so it is centred again on each resize, as long as that
  // page is still its parent.
  platform::WidgetWatch::onResize(page, this, [this, page] {
    if (parentWidget() == page) place();
  });
}

// A second failure while the card is up replaces the chapter to retry, and the unique connection
// keeps one press from arriving twice.
void ChapterOpenFailure::showFor(int chapterIndex) {
  failed_ = chapterIndex;
  place();
  show();
  // A press anywhere else in the window goes on as it would, and the face goes.
  connect(&platform::PointerRouter::instance(), &platform::PointerRouter::pressed, this, &ChapterOpenFailure::pressed,
          Qt::UniqueConnection);
}

void ChapterOpenFailure::dismiss() {
  failed_ = -1;
  disconnect(&platform::PointerRouter::instance(), &platform::PointerRouter::pressed, this,
             &ChapterOpenFailure::pressed);
  hide();
}

// On a page of 400 by 800 the card's corner lands at (110, 345).
void ChapterOpenFailure::place() {
  const QWidget* page = parentWidget();
  setGeometry((page->width() - kWidth) / 2, (page->height() - kHeight) / 2, kWidth, kHeight);
}

// Presses on the card or its children are passed over; otherwise the card would hide under the
// retry button before its click came through.
void ChapterOpenFailure::pressed(QWidget* target) {
  if (isVisible() && target->window() == window() && target != this && !isAncestorOf(target)) dismiss();
}

void ChapterOpenFailure::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0, 0, 0, 40));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
