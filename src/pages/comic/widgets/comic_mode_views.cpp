/*
 * Builds the two kinds of reading view over a shared entry list, one scrolling vertically and one
 * turning pages. Each puts the optional empty face first and the content last in a stacked layout,
 * and showFace picks between them whenever the list changes. Rows and pages are made by callbacks
 * into the entry list, while followEntries ties later list changes to the existing sliver. The
 * scrollbar keeps no position of its own: it derives its thumb from the scroll controller and
 * drives that controller when dragged.
 */
#include "pages/comic/widgets/comic_mode_views.h"

#include "common/extension/my_photo_view_gallery.h"
#include "common/utils/list/body_entitys.h"
#include "common/utils/list/follow_entries.h"
#include "common/utils/tools/zoom_view.h"
#include "platform/page_view.h"
#include "platform/screen_adaptation.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"
#include "platform/sliver.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

MyScrollbar::MyScrollbar(platform::ScrollController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The thumb is worked out anew at each paint, so a repaint is enough to follow the scrolling.
  connect(controller, &platform::ScrollController::changed, this, qOverload<>(&QWidget::update));
}

// Empty when there is no attached view or nothing to scroll. With height 850 the track is 800; a
// viewport of 800 and a scroll extent of 7200 give a length of 800 * 800 / 8000 = 80, and at 3600
// pixels the top is 25 + 720 * 0.5 = 385.
QRectF MyScrollbar::thumbRect() const {
  platform::Scrollable* view = controller_ ? controller_->position() : nullptr;
  if (!view || view->maxScrollExtent() <= 0) return {};
  const double track = height() - 2 * kMainMargin;
  const double viewport = view->viewportExtent();
  const double length = std::max(36.0, track * viewport / (viewport + view->maxScrollExtent()));
  // The list bounces, so its pixels can run past either end; the clamp keeps the thumb within the
  // track.
  const double top = kMainMargin + (track - length) * std::clamp(view->pixels() / view->maxScrollExtent(), 0.0, 1.0);
  return QRectF(width() - kCrossMargin - kThickness, top, kThickness, length);
}

void MyScrollbar::paintEvent(QPaintEvent*) {
  const QRectF thumb = thumbRect();
  if (thumb.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Black while dragged, grey 600 otherwise, both at half opacity.
  p.setBrush(dragging_ ? QColor(0, 0, 0, 128) : QColor(0x75, 0x75, 0x75, 128));
  p.drawRoundedRect(thumb, kRadius, kRadius);
}

void MyScrollbar::mousePressEvent(QMouseEvent* event) {
  const QRectF thumb = thumbRect();
  // The thumb can be caught 6 beyond either side, 20.5 across in all. A press elsewhere is ignored
  // so that it travels on to the parent; an empty thumb has no height and so catches nothing.
  if (!thumb.adjusted(-6, 0, 6, 0).contains(event->position())) {
    event->ignore();
    return;
  }
  dragging_ = true;
  // Remembers where on the thumb it was caught, so that the first move does not make its top leap
  // to the pointer.
  grabOffset_ = event->position().y() - thumb.top();
  update();
}

void MyScrollbar::mouseMoveEvent(QMouseEvent* event) {
  platform::Scrollable* view = controller_ ? controller_->position() : nullptr;
  if (!dragging_ || !view) return;
  const QRectF thumb = thumbRect();
  // The inverse of thumbRect: with a track of 800 and a thumb of 80 the free run is 720, so a top
  // at 385 gives (385 - 25) / 720 = 0.5, which jumps to 3600 of 7200.
  const double track = height() - 2 * kMainMargin - thumb.height();
  // A thumb as long as its track has nowhere to go, and the division below needs a positive run.
  if (track <= 0) return;
  const double fraction = std::clamp((event->position().y() - grabOffset_ - kMainMargin) / track, 0.0, 1.0);
  controller_->jumpTo(fraction * view->maxScrollExtent());
}

void MyScrollbar::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  update();
}

ComicVerticalView::ComicVerticalView(BodyEntitys* body, platform::ScrollController* controller, QWidget* emptyFace,
                                     QWidget* parent)
    : QWidget(parent), body_(body), faces_(new QWidget(this)), stack_(new QStackedLayout(faces_)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  // The face must go in before the content, because showFace takes index 0 for the face and the
  // last index for the content.
  if (emptyFace) stack_->addWidget(emptyFace);
  list_ = new platform::ScrollView(nullptr, Qt::Vertical);
  list_->setPhysics(platform::Scrollable::Physics::bouncing);
  // Entries are built up to two screen heights beyond the view, so pictures come before they are reached.
  list_->setCacheExtent(2.0 * platform::ScreenAdaptation::kDesignSize.height());
  controller->attach(list_);
  auto* zoom = new ZoomView(list_, controller);
  stack_->addWidget(zoom);
  scrollbar_ = new MyScrollbar(controller, this);
  // One list for the view's life: a chapter appended adds its rows after the pages
  // already built, which keep their widgets and pictures; a chapter that replaces
  // the list replaces every row.
  QPointer<BodyEntitys> entries = body;
  QPointer<platform::ScrollView> list = list_;
  auto rows = std::make_unique<platform::ListSliver>(body->length(), [entries, list](int i, QWidget* parent) {
    const double width = list ? list->width() : 0;
    return entries ? entries->builder(parent, i, width) : new QWidget(parent);
  });
  // The list takes ownership of the sliver below, so this bare pointer is good only while the list
  // keeps it. The follower therefore answers null once the list is gone.
  platform::ListSliver* pages = rows.get();
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  slivers.push_back(std::move(rows));
  list_->setSlivers(std::move(slivers));
  followEntries(body, this, [list, pages]() -> platform::LazySliver* { return list ? pages : nullptr; });
  connect(body, &BodyEntitys::changed, this, &ComicVerticalView::showFace);
  showFace();
}

void ComicVerticalView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  faces_->setGeometry(rect());
  // A strip 20 wide at the right edge: in a view 400 wide it starts at 380, and the thumb lies
  // from 9.5 to 18 within it.
  scrollbar_->setGeometry(rect().adjusted(width() - 20, 0, 0, 0));
}

void ComicVerticalView::showFace() {
  if (!body_) return;
  const bool empty = body_->isEmpty();
  const bool hasFace = stack_->count() > 1;
  // Without a face the stack holds the content alone, so the last index is 0 and an empty list
  // still shows the content.
  stack_->setCurrentIndex(hasFace && empty ? 0 : stack_->count() - 1);
  scrollbar_->setVisible(!empty);
  // shown_ is never reset, so a list that empties and fills again does not announce its content a
  // second time.
  if (!empty && !shown_) {
    shown_ = true;
    // After the first frame, when the list knows its extent.
    QTimer::singleShot(0, this, [this] {
      list_->layoutNow();
      emit contentShown();
    });
  }
}

ComicPagedView::ComicPagedView(BodyEntitys* body, platform::PageController* controller, QWidget* emptyFace,
                               QWidget* parent)
    : QWidget(parent), body_(body), controller_(controller), stack_(new QStackedLayout(this)), content_(new QWidget) {
  stack_->setContentsMargins(0, 0, 0, 0);
  if (emptyFace) stack_->addWidget(emptyFace);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(content_);
  QPointer<BodyEntitys> entries = body;
  gallery_ = new MyPhotoViewGallery(
      [entries](int i, QWidget* parent) {
        auto* box = new QWidget(parent);
        box->setStyleSheet(QStringLiteral("background: rgba(255,255,255,26);"));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, kPageMargin, 0, kPageMargin);
        // If the entry list is gone the page stays a blank box.
        if (entries) layout->addWidget(entries->builder(box, i, parent ? parent->width() : 0), 1);
        return PhotoViewGalleryPageOptions{box};
      },
      body->length(), controller_, content_);
  layout->addWidget(gallery_);
  // One gallery for the view's life, its pages following the entries (see the vertical view).
  QPointer<MyPhotoViewGallery> gallery = gallery_;
  followEntries(body, this,
                [gallery]() -> platform::LazySliver* { return gallery ? gallery->pageView()->pages() : nullptr; });
  connect(body, &BodyEntitys::changed, this, &ComicPagedView::showFace);
  showFace();
}

void ComicPagedView::showFace() {
  if (!body_) return;
  const bool empty = body_->isEmpty();
  stack_->setCurrentWidget(empty && stack_->count() > 1 ? stack_->widget(0) : content_);
  if (!empty && !shown_) {
    shown_ = true;
    // The constructor itself may get here with a filled list, before its caller can connect to
    // contentShown; the zero timer puts the signal off until the event loop runs.
    QTimer::singleShot(0, this, [this] { emit contentShown(); });
  }
}
