/*
 * Records mouse strokes as coloured points and paints them into an image that the board copies to
 * the screen. Each new point adds one segment to that image; a resize or a clear rebuilds it from
 * the point list, which is therefore the lasting record. The page around the board adds a pen
 * button that opens a palette drawer, a button that clears, and swatches that set the board's pen.
 * Whether the drawer is open is read from its visibility, and place() lays out the drawer and both
 * buttons to match.
 */
#include "pages/mine/canvas_with_gesture.h"

#include "common/values/i18n/translation.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/painted_shadow.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

const std::array<QColor, 20> CanvasWithGesture::palette = {
    QColor(0xF4, 0x43, 0x36), QColor(0xE9, 0x1E, 0x63), QColor(0x9C, 0x27, 0xB0), QColor(0x67, 0x3A, 0xB7),
    QColor(0x3F, 0x51, 0xB5), QColor(0x21, 0x96, 0xF3), QColor(0x03, 0xA9, 0xF4), QColor(0x00, 0xBC, 0xD4),
    QColor(0x00, 0x96, 0x88), QColor(0x4C, 0xAF, 0x50), QColor(0x8B, 0xC3, 0x4A), QColor(0xCD, 0xDC, 0x39),
    QColor(0xFF, 0xEB, 0x3B), QColor(0xFF, 0xC1, 0x07), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0x57, 0x22),
    QColor(0x79, 0x55, 0x48), QColor(0x9E, 0x9E, 0x9E), QColor(0x60, 0x7D, 0x8B), QColor(Qt::black)};

namespace {

// Each swatch sits on a grey shadow, spread 5 past its edge, 3 below it.
constexpr int kSwatchSize = 30;
constexpr int kSwatchShadowSpread = 5;
// The radius is 30 / 2 + 5 = 20, half of the 40-wide spread square, so the shadow is a circle like
// its swatch.
const ShadowLook kSwatchShadow{.blur = 7,
                               .offset = {0, 3},
                               .colour = QColor(0x9E, 0x9E, 0x9E, 128),
                               .radius = kSwatchSize / 2.0 + kSwatchShadowSpread};

// The white drawer of swatches: it paints the swatches' shadows under them, so that
// the swatches keep their size and spacing and no button is drawn through an effect.
class PaletteDrawer : public QWidget {
 public:
  explicit PaletteDrawer(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PaletteDrawer")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Finds the swatches by object name among direct children, so they must keep the name "Swatch"
    // and this parent to get a shadow.
    for (QWidget* swatch : findChildren<QWidget*>(QStringLiteral("Swatch"), Qt::FindDirectChildrenOnly)) {
      if (swatch->isHidden()) continue;
      const QRectF spread =
          QRectF(swatch->geometry())
              .adjusted(-kSwatchShadowSpread, -kSwatchShadowSpread, kSwatchShadowSpread, kSwatchShadowSpread);
      PaintedShadow::paint(p, spread, kSwatchShadow);
    }
  }
};

}  // namespace

void Drawers::paintSegment(QPainter& painter, const DrawPoint& from, const DrawPoint& to) {
  // Round caps cover the gaps where two segments meet at an angle.
  painter.setPen(QPen(to.color, kStrokeWidth, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(from.position, to.position);
}

void Drawers::paint(QPainter& painter, const QList<DrawPoint>& points) {
  // With points A, B (end), C, D this draws A-B and C-D but not B-C. Fewer than two points draw
  // nothing.
  for (qsizetype i = 0; i + 1 < points.size(); ++i)
    if (!points[i].end) paintSegment(painter, points[i], points[i + 1]);
}

DrawingBoard::DrawingBoard(QWidget* parent) : QWidget(parent), pen_(CanvasWithGesture::palette[0]) {
  setObjectName(QStringLiteral("DrawingBoard"));
  // Tells Qt not to clear the background before painting, which holds because the picture is
  // filled with white over the board's full size.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingBoard::addPoint(const QPointF& position) {
  points_.append(DrawPoint{position, pen_, false});
  // Paints only if the previous point belongs to the same stroke; the first point of a stroke is
  // just stored. Before the first resize there is no picture yet, and redrawAll draws the stored
  // points later.
  if (points_.size() >= 2 && !points_[points_.size() - 2].end && !picture_.isNull()) {
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    Drawers::paintSegment(painter, points_[points_.size() - 2], points_.last());
    // The line spills half its width, 5, past its points; padding by the full 10 also covers soft
    // edges. A segment from (20, 50) to (60, 50) repaints x 10 to 70 and y 40 to 60. normalized()
    // is needed for strokes that run left or up.
    const double pad = Drawers::kStrokeWidth;
    update(QRectF(points_[points_.size() - 2].position, position)
               .normalized()
               .adjusted(-pad, -pad, pad, pad)
               .toAlignedRect());
  }
}

void DrawingBoard::endStroke() {
  // Marks the last point so that the next stroke is not joined to this one.
  if (!points_.isEmpty()) points_.last().end = true;
}

void DrawingBoard::clear() {
  points_.clear();
  redrawAll();
}

void DrawingBoard::redrawAll() {
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels: a 300 by 400 board at ratio 1.5 gets a 450 by 600 image. The ratio has
  // to be set on the image before the painter opens, so that the points can be drawn in widget
  // coordinates.
  picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(Qt::white);
  QPainter painter(&picture_);
  painter.setRenderHint(QPainter::Antialiasing);
  Drawers::paint(painter, points_);
  update();
}

void DrawingBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  redrawAll();
}

void DrawingBoard::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The target is in widget coordinates and the source in image pixels: at ratio 2, an exposed
  // area starting at x 10 is read from x 20.
  painter.drawImage(event->rect(), picture_,
                    QRectF(QPointF(event->rect().topLeft()) * picture_.devicePixelRatio(),
                           QSizeF(event->rect().size()) * picture_.devicePixelRatio()));
}

// A mouse reports few moves, far apart: the stroke runs from the press through every
// move to the release, so that even a press, one move and a release make a line.
void DrawingBoard::mousePressEvent(QMouseEvent* event) {
  // Returns before dragging_ is set, so the moves and the release after a press that closed the
  // palette draw nothing.
  if (pressTaker_ && pressTaker_()) return;
  dragging_ = event->button() == Qt::LeftButton;
  if (dragging_) addPoint(event->position());
}

void DrawingBoard::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) addPoint(event->position());
}

void DrawingBoard::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return;
  dragging_ = false;
  // A release on the last recorded position adds no duplicate point.
  if (!points_.isEmpty() && points_.last().position != event->position()) addPoint(event->position());
  endStroke();
}

CanvasWithGesture::CanvasWithGesture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CanvasWithGesture"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(QString(), this);
  Translation::showText(bar->titleLabel(), QStringLiteral("drawingBoard"));
  column->addWidget(bar);
  board_ = new DrawingBoard(this);
  column->addWidget(board_, 1);

  const auto fab = [this](const QString& icon) {
    auto* button = new QToolButton(this);
    MaterialIcon::applyTo(button, icon);
    button->setFixedSize(56, 56);
    button->setStyleSheet(QStringLiteral("QToolButton { background: #2196F3; color: white; border-radius: 28px; }"));
    return button;
  };
  penButton_ = fab(QStringLiteral("edit"));
  clearButton_ = fab(QStringLiteral("close"));
  connect(penButton_, &QToolButton::clicked, this, [this] { setPaletteOpen(!isPaletteOpen()); });
  connect(clearButton_, &QToolButton::clicked, board_, &DrawingBoard::clear);

  drawer_ = new PaletteDrawer(this);
  auto* swatchColumn = new QVBoxLayout(drawer_);
  swatchColumn->setContentsMargins(0, 50, 0, 8);
  swatchColumn->setSpacing(8);
  for (int i = 0; i < int(palette.size()); ++i) {
    auto* swatch = new QToolButton(drawer_);
    swatch->setObjectName(QStringLiteral("Swatch"));
    swatch->setFixedSize(kSwatchSize, kSwatchSize);
    // Captures `i` by value, so each button keeps its own palette index after the loop has moved
    // on.
    connect(swatch, &QToolButton::clicked, this, [this, i] { chooseColor(i); });
    swatchColumn->addWidget(swatch, 0, Qt::AlignHCenter);
    // Appended in palette order; paintSwatches relies on swatches_[i] matching palette[i].
    swatches_ << swatch;
  }
  swatchColumn->addStretch();
  drawer_->hide();
  // The open palette closes as a drawer does: a press on the board beside it, Escape,
  // or the pen again.
  board_->setPressTaker([this] {
    if (!isPaletteOpen()) return false;
    setPaletteOpen(false);
    return true;
  });
  new platform::BackHandler(drawer_, platform::PageLayer::sheet, [this] {
    setPaletteOpen(false);
    return true;
  });
  // The buttons float over the board; the drawer, when open, lies beside them.
  platform::PageLayers::place(penButton_, platform::PageLayer::chrome);
  platform::PageLayers::place(clearButton_, platform::PageLayer::chrome);
  platform::PageLayers::place(drawer_, platform::PageLayer::sheet);
  // Called last because it reads the board's pen and the full list of swatches; it marks the first
  // colour as chosen.
  paintSwatches();
}

// Asks isHidden rather than isVisible, which would also be false while the page itself is not on
// screen.
bool CanvasWithGesture::isPaletteOpen() const { return !drawer_->isHidden(); }

void CanvasWithGesture::setPaletteOpen(bool open) {
  if (open == isPaletteOpen()) return;
  drawer_->setVisible(open);
  // Has to follow setVisible, since place() asks isPaletteOpen where the buttons belong.
  place();
}

void CanvasWithGesture::chooseColor(int index) {
  // An index outside the palette is ignored and the pen keeps its colour.
  if (index < 0 || index >= int(palette.size())) return;
  board_->setPenColor(palette[std::size_t(index)]);
  // After the pen is set, because the marking compares each swatch with penColor().
  paintSwatches();
}

void CanvasWithGesture::paintSwatches() {
  for (int i = 0; i < swatches_.size(); ++i) {
    const QColor color = palette[std::size_t(i)];
    // The chosen swatch has a border in its own colour and fills all 30 pixels; the others have a
    // white ring of 2 and look 26 wide.
    const bool current = color == board_->penColor();
    swatches_[i]->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: %3px; }")
            .arg(color.name(), current ? color.name() : QStringLiteral("white"))
            .arg(kSwatchSize / 2));
  }
}

void CanvasWithGesture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void CanvasWithGesture::place() {
  const int w = int(width() * 0.3);
  // Set before `right` is read, because an open drawer's x() decides where the buttons go.
  drawer_->setGeometry(width() - w, 0, w, height());
  // Beside the open palette, so that neither button is ever hidden under it.
  const int right = isPaletteOpen() ? drawer_->x() : width();
  // Each button is 56 wide with a margin of 16. In a page 400 by 600 the drawer is 120 wide, so
  // this button's x is 328 with it closed and 280 - 72 = 208 with it open; its y is 528, and the
  // pen sits 72 higher at 456.
  clearButton_->move(right - 16 - 56, height() - 16 - 56);
  penButton_->move(right - 16 - 56, height() - 16 - 56 - 16 - 56);
}
