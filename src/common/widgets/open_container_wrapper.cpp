/*
 * Shows a closed card over a shared backdrop and, when a left press is released inside it, pushes
 * the details page and animates between the two. One coroutine, runOpen(), spans the whole visit:
 * it grabs the pictures, pushes the page, starts the opening transition, waits for the route's
 * result and starts the closing one. The details factory is a single static for all cards, read at
 * each opening. A live transition blocks another opening.
 */
#include "common/widgets/open_container_wrapper.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "common/routers/app_pages.h"
#include "common/widgets/nine_slice_picture.h"
#include "common/widgets/two_list.h"
#include "platform/container_transform.h"
#include "platform/navigator.h"

namespace {

OpenContainerWrapper::DetailsPageFactory& detailsPageFactory() {
  static OpenContainerWrapper::DetailsPageFactory factory;
  return factory;
}

// The shadow of elevation 1 takes the card's last pixel row.
constexpr int kShadowRows = 1;

}  // namespace

void OpenContainerWrapper::setDetailsPageFactory(DetailsPageFactory factory) {
  detailsPageFactory() = std::move(factory);
}

OpenContainerWrapper::OpenContainerWrapper(Card card, QWidget* parent) : QWidget(parent), card_(std::move(card)) {
  if (card_.closedBuilder) face_ = card_.closedBuilder();
  // A missing builder and one that returns null both end in the book card, so face_ is set from
  // here on.
  if (!face_) {
    auto* list = new TwoList(TwoList::Fields{card_.bookType, card_.cover, card_.title.value_or(QString()),
                                             card_.recommendation, card_.updateTo, card_.bookStatus});
    list->setCornerRadius(card_.radius);
    face_ = list;
  }
  face_->setParent(this);
  setCursor(Qt::PointingHandCursor);
}

// The extra row is the one resizeEvent() takes off again, so the face gets the height it asked
// for.
QSize OpenContainerWrapper::sizeHint() const { return face_->sizeHint() + QSize(0, kShadowRows); }

void OpenContainerWrapper::resizeEvent(QResizeEvent*) {
  face_->setGeometry(0, 0, width(), height() - kShadowRows);
  if (card_.radius > 0 && !qobject_cast<TwoList*>(face_)) {
    // A face of the caller's own cannot be clipped smoothly; its corners are cut.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(face_->rect()), card_.radius, card_.radius);
    face_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
}

void OpenContainerWrapper::moveEvent(QMoveEvent*) {
  // Kept in a list's reach beyond its view, a card needs no drawn face there.
  auto* list = qobject_cast<TwoList*>(face_);
  if (list && parentWidget() && !parentWidget()->rect().intersects(geometry())) list->releaseFace();
}

void OpenContainerWrapper::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (backdrop_.isNull() || backdropRatio_ != ratio) {
    // Every card of a radius shares one small picture of its backdrop.
    static QHash<QString, NineSlicePicture> shared;
    const QString key = QStringLiteral("%1r%2").arg(ratio).arg(card_.radius);
    backdrop_ = shared.value(key);
    if (backdrop_.isNull()) {
      const int corner = int(std::ceil(card_.radius));
      // Radius 4 gives margins of 4, 4, 4 and 5, hence a source of 9 by 10 logical pixels, or 18
      // by 20 at ratio 2. Rounding up keeps a fractional radius wholly inside the corners, which
      // do not stretch.
      const QMargins margins(corner, corner, corner, corner + kShadowRows);
      const QSize size = NineSlicePicture::sizeFor(margins);
      QPixmap source(size * ratio);
      source.setDevicePixelRatio(ratio);
      source.fill(Qt::transparent);
      QPainter onSource(&source);
      paintBackdrop(onSource, size, card_.radius);
      onSource.end();
      backdrop_ = NineSlicePicture(std::move(source), margins);
      shared.insert(key, backdrop_);
    }
    backdropRatio_ = ratio;
  }
  QPainter p(this);
  // The book card's face is opaque inside its rounded corners: only the rim round it
  // shows the backdrop.
  backdrop_.paint(p, rect(), !qobject_cast<TwoList*>(face_));
}

void OpenContainerWrapper::paintBackdrop(QPainter& p, QSize size, qreal radius) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0, 0, 0, -kShadowRows);
  p.setBrush(QColor(0, 0, 0, 40));
  // The same shape one row lower, painted first, so that the white drawn next leaves only its
  // lower rim in view.
  p.drawRoundedRect(card.translated(0, kShadowRows * kClosedElevation), radius, radius);
  p.setBrush(Qt::white);
  p.drawRoundedRect(card, radius, radius);
}

void OpenContainerWrapper::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void OpenContainerWrapper::mouseReleaseEvent(QMouseEvent* event) {
  // A list that took the press for a drag sends the release outside the card.
  const bool tap = std::exchange(pressed_, false) && rect().contains(event->position().toPoint());
  if (tap) openDetails();
}

platform::ContainerTransition* OpenContainerWrapper::transition() const { return transition_; }

void OpenContainerWrapper::openDetails() {
  if (transition_) return;  // already opening
  runOpen();                // not awaited: the card follows the page until it closes
}

platform::ContainerTransition* OpenContainerWrapper::startTransition(platform::Navigator* navigator,
                                                                     const QPixmap& openFace) {
  // Measured on each call, so the closing run aims at where the card is by then. The size is the
  // face's, without the shadow row.
  const QRectF closedRect(navigator->mapFromGlobal(mapToGlobal(QPoint(0, 0))), QSizeF(face_->size()));
  auto* transition =
      new platform::ContainerTransition(navigator, closedRect, face_->grab(), openFace, card_.radius, kDurationMs);
  // Deletion turns the QPointer transition_ null, which lets openDetails() run again.
  connect(transition, &platform::ContainerTransition::finished, transition, &QObject::deleteLater);
  transition_ = transition;
  return transition;
}

QCoro::Task<> OpenContainerWrapper::runOpen() {
  const DetailsPageFactory factory = detailsPageFactory();
  QPointer<platform::Navigator> navigator = platform::Navigator::root();
  if (!navigator) navigator = platform::Navigator::of(this);
  if (!factory || !navigator) co_return;

  // The card or the navigator may be destroyed while the page is open, so both are held as
  // QPointers and checked after the wait.
  QPointer<OpenContainerWrapper> self(this);
  const QString bookId = card_.bookId, cover = card_.cover;
  // Taken before the push, while the navigator still shows the card's page.
  const QPixmap beneath = navigator->grab();
  platform::RoutePage page{QString(AppRoutes::details),
                           [factory, bookId, cover](const platform::Route&) { return factory(bookId, cover); },
                           {}};
  platform::RouteResult closed =
      navigator->push(std::move(page), {{QStringLiteral("bookId"), bookId}, {QStringLiteral("cover"), cover}});
  // Kept across the wait, because the closing run needs the page's picture after the page has been
  // closed.
  QPixmap openFace;
  if (const platform::Route* route = navigator->current(); route && route->page()) {
    // The grab takes the page at its current size, so it is given the navigator's size first.
    route->page()->resize(navigator->size());
    openFace = route->page()->grab();
  }
  platform::ContainerTransition* opening = startTransition(navigator, openFace);
  opening->setBackdrop(beneath);
  opening->open();
  emit detailsOpened();

  co_await closed;
  if (!self || !navigator) co_return;
  emit self->detailsClosed();
  // A page closed before the opening has finished leaves that transition alive; it is discarded
  // before transition_ points to the closing one.
  if (self->transition_) self->transition_->deleteLater();
  // Back on the card's page: the page shrinks into the card again.
  platform::ContainerTransition* closing = self->startTransition(navigator, openFace);
  closing->setBackdrop(navigator->grab());
  closing->close();
}
