/*
 * Turns a long press and the drag after it into a range of text over laid-out lines, then offers a
 * menu that acts on that range. Pointer events set two ends, each a box index and a character
 * position, and painting, copying and the menu actions read them back in sorted order. The boxes
 * are a snapshot taken when a selection begins, so the ends mean something only until the
 * selection is cleared. The roll is disabled for as long as a selection lasts. x positions come
 * from the line painter's measurements, so hits, highlight and handles agree with the drawn text.
 */
#include "pages/text/text_selection.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/turn/base/roll.h"
#include "common/utils/turn/text/paragraphs.h"
#include "common/utils/turn/text/style_reander.h"
#include "common/values/app_theme.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/side_view.h"
#include "pages/text/text_line_painter.h"
#include "platform/clock.h"
#include "platform/page_layers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The position between characters nearest `x`.
int boundaryAt(const std::vector<double>& xs, double x) {
  // A boundary wins up to the middle of the next character: with xs {0, 10, 20}, x = 4 gives 0, x
  // = 5 gives 1 and x = 16 gives 2, the end of the text.
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if (x < (xs[i - 1] + xs[i]) / 2) return static_cast<int>(i - 1);
  }
  return static_cast<int>(xs.size() - 1);
}

// The character whose box holds `x`, the first or the last beyond the text's ends.
int characterIndexAt(const std::vector<double>& xs, double x) {
  // The first position right of `x` lies one past the character that holds it. With xs {0, 10,
  // 20}, x = 10 gives character 1, x = 25 is clamped to 1 and x = -3 to 0. An empty line has the
  // single position 0 and gives 0.
  const auto after = std::upper_bound(xs.begin(), xs.end(), x);
  const int last = std::max(0, static_cast<int>(xs.size()) - 2);
  return std::clamp(static_cast<int>(after - xs.begin()) - 1, 0, last);
}

}  // namespace

TextSelectionControlsToolbar::TextSelectionControlsToolbar(std::vector<Item> items, QWidget* parent)
    : QWidget(parent), items_(std::move(items)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(2);
  for (const Item& item : items_) {
    auto* button = new QToolButton(this);
    button->setText(item.label);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; padding: 6px 8px; }"));
    // The action is copied into the connection, so a click does not depend on `items_`.
    connect(button, &QToolButton::clicked, this, [action = item.action] { action(); });
    row->addWidget(button);
  }
  adjustSize();
}

QStringList TextSelectionControlsToolbar::labels() const {
  QStringList names;
  for (const Item& item : items_) names << item.label;
  return names;
}

// Runs the action directly, without a click on the button; with equal labels the first item wins.
bool TextSelectionControlsToolbar::press(const QString& label) {
  for (const Item& item : items_) {
    if (item.label == label) {
      item.action();
      return true;
    }
  }
  return false;
}

void TextSelectionControlsToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x30, 0x30, 0x30, 0xF0));
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

TextSelection::TextSelection(Host host) : QObject(host.view), host_(std::move(host)) {
  longPress_.setSingleShot(true);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    if (!pressedAt_ || !pointer_) return;
    platform::PointerRouter& router = platform::PointerRouter::instance();
    // Half a second without a drag has passed. The claim may fail when another handler holds the
    // pointer, so the selection starts only once the router confirms it.
    router.claim(*pointer_, this);
    if (!router.isClaimedBy(*pointer_, this)) return;
    beginAt(*pressedAt_);
    extending_ = true;
  });
  platform::PointerRouter::attach(host_.view, this);
}

// The toolbar's parent is a window or a side view, not this object, so it has to be deleted here.
// The roll is enabled again if a selection was still holding it disabled.
TextSelection::~TextSelection() {
  platform::PointerRouter::detach(host_.view, this);
  delete toolbar_;
  if (active() && host_.roll) host_.roll->enable();
}

platform::PointerHandler::Role TextSelection::pointerDown(const platform::PointerEvent& event) {
  platform::PointerRouter& router = platform::PointerRouter::instance();
  // A control on the text (a bubble, a button) keeps its press; a double click's second press is none.
  if (pointer_ || event.secondClick || router.pressOwner(event.pointer)) return Role::none;
  pointer_ = event.pointer;
  if (const std::optional<Handle> handle = active() ? handleAt(event.position) : std::nullopt) {
    // The handle takes the end it stands at, whichever of the two began the selection.
    const bool anchorFirst = ordered().first.order == anchor_->order && ordered().first.index == anchor_->index;
    // The left handle stands at the earlier end, which is the focus after a backward drag. Then
    // `anchorFirst` is false, so left picks `focus_` and right picks `anchor_`.
    dragged_ = (*handle == Handle::left) == anchorFirst ? &anchor_ : &focus_;
    // The offset of the press from the text point is kept for the whole drag, so the end does not
    // jump to the finger when the handle is taken off-centre.
    grab_ = event.position - pointOf(**dragged_);
    if (toolbar_) toolbar_->hide();
    takeWholly(event.pointer);
  } else if (active()) {
    // A tap beside the selection ends it and does nothing else.
    takeWholly(event.pointer);
    // `pointer_` stays set after this, with no drag, extension or long press under way, so the
    // rest of this press is followed but has no effect.
    clear();
  } else {
    pressedAt_ = event.position;
    longPress_.start(platform::Clock::timerMs(kLongPressMs));
  }
  return Role::competitor;
}

void TextSelection::pointerMove(const platform::PointerEvent& event) {
  if (pointer_ != event.pointer) return;
  if (dragged_) {
    dragHandle(event.position);
  } else if (extending_) {
    extendTo(event.position);
  } else if (pressedAt_) {
    const QPointF d = event.position - *pressedAt_;
    // Travelled as far as a drag: no long press.
    const double slop = platform::PointerRouter::kTouchSlop;
    // Each axis is compared on its own. Once past the slop, the press cannot start a selection any
    // more, even if the pointer comes back and rests.
    if (std::abs(d.x()) > slop || std::abs(d.y()) > slop) {
      longPress_.stop();
      pressedAt_.reset();
    }
  }
}

// The one place where a press ends, for cancels too. The menu is built only after a handle drag or
// an extension; if the long press found no text, showToolbar() sees no selection and shows
// nothing.
void TextSelection::pointerUp(const platform::PointerEvent& event) {
  if (pointer_ != event.pointer) return;
  pointer_.reset();
  longPress_.stop();
  pressedAt_.reset();
  if (dragged_) {
    dragged_ = nullptr;
    showToolbar();
  } else if (extending_) {
    extending_ = false;
    showToolbar();
  }
}

void TextSelection::takeWholly(int pointer) {
  // The press is the selection's alone: the list does not scroll with it, nor does the page turn or its panel show.
  platform::PointerRouter& router = platform::PointerRouter::instance();
  router.claimPress(pointer, host_.view);
  router.claim(pointer, this);
}

// Lost to a drag, or taken away by the system: what was under way ends as a release does.
void TextSelection::pointerCancel(const platform::PointerEvent& event) { pointerUp(event); }

std::optional<TextSelection::Position> TextSelection::positionAt(QPointF point) const {
  return locate(point, boundaryAt);
}

std::optional<TextSelection::Position> TextSelection::characterAt(QPointF point) const {
  return locate(point, characterIndexAt);
}

// Only the vertical distance chooses the line, and `along` deals with an x outside it. For lines
// at y 0 to 20 and 24 to 44, y = 23 is 3 from the first and 1 from the second, so it takes the
// second; on a tie the earlier line stays. Gives none only when there are no boxes.
std::optional<TextSelection::Position> TextSelection::locate(QPointF point,
                                                             int (*along)(const std::vector<double>&, double)) const {
  if (boxes_.empty()) return std::nullopt;
  int best = 0;
  double distance = std::numeric_limits<double>::max();
  for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) {
    const QRectF& r = boxes_[size_t(i)].rect;
    const double d = point.y() < r.top() ? r.top() - point.y() : point.y() > r.bottom() ? point.y() - r.bottom() : 0;
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  const Box& box = boxes_[size_t(best)];
  const std::vector<double> xs = TextLinePainter::positions(*box.line, host_.context.decoration->style);
  return Position{best, along(xs, point.x() - box.rect.left())};
}

QPointF TextSelection::pointOf(const Position& position) const {
  const Box& box = boxes_[size_t(position.order)];
  const std::vector<double> xs = TextLinePainter::positions(*box.line, host_.context.decoration->style);
  // The clamp is needed for an empty line: a press there puts the focus at index 1, while its
  // positions hold just the entry 0.
  const double x = xs[size_t(std::clamp<int>(position.index, 0, int(xs.size()) - 1))];
  return {box.rect.left() + x, box.rect.bottom()};
}

// The offset of the text point inside the handle's box. For an end at (100, 40) the left handle
// covers x 80 to 100 and the right one x 100 to 120, both y 40 to 60, so they hang outwards from
// the selection.
QPointF TextSelection::handleAnchor(Handle handle) {
  return handle == Handle::left ? QPointF(kHandleSize, 0) : QPointF(0, 0);
}

std::optional<QRectF> TextSelection::handleRect(Handle handle) const {
  if (!active()) return std::nullopt;
  const auto [from, to] = ordered();
  const QPointF at = pointOf(handle == Handle::left ? from : to);
  return QRectF(at - handleAnchor(handle), QSizeF(kHandleSize, kHandleSize));
}

std::optional<TextSelection::Handle> TextSelection::handleAt(QPointF point) const {
  // With the reach added, the two areas overlap when the ends are on one line and at most 10
  // apart; the right handle then wins.
  for (Handle handle : {Handle::right, Handle::left}) {
    const std::optional<QRectF> rect = handleRect(handle);
    if (rect && rect->adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach).contains(point)) return handle;
  }
  return std::nullopt;
}

void TextSelection::dragHandle(QPointF point) {
  // The handle hangs below its line: the text it points at is half a line up.
  const QPointF edge = point - grab_;
  const Box& box = boxes_[size_t((*dragged_)->order)];
  std::optional<Position> at = positionAt(edge - QPointF(0, box.rect.height() / 2));
  if (!at) return;
  // The dragged end may pass the other one. Nothing is swapped here: `dragged_` keeps its end and
  // ordered() sorts the two whenever they are read.
  std::optional<Position>& other = dragged_ == &anchor_ ? focus_ : anchor_;
  // The two ends never meet: a selection keeps at least one character.
  if (at->order == other->order && at->index == other->index) return;
  *dragged_ = at;
  host_.view->update();
}

void TextSelection::paintHandle(QPainter& painter, Handle handle, const QRectF& box, const QColor& color) {
  const double r = box.width() / 2;
  QPainterPath shape;
  shape.addEllipse(QRectF(0, 0, 2 * r, 2 * r));
  // A square over the circle's top-left quarter fills that corner. The drawing is moved to the
  // centre of the box first, so the quarter turn for the left handle brings the corner to the top
  // right without shifting the shape.
  QPainterPath corner;
  corner.addRect(QRectF(0, 0, r, r));
  shape = shape.united(corner);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.center());
  // The square quarter points at the text: up-left for the end, up-right for the start.
  if (handle == Handle::left) painter.rotate(90);
  painter.translate(-r, -r);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(shape);
  painter.restore();
}

void TextSelection::beginAt(QPointF point) {
  // Positions index into this list, so it must not change while the selection lasts. Comments
  // lines are left out because they hold no text to select.
  boxes_.clear();
  for (const Box& box : host_.boxes()) {
    if (!dynamic_cast<CommentsLine*>(box.line)) boxes_.push_back(box);
  }
  pressed_ = characterAt(point);
  // Leaves before the roll is disabled, so without text there is nothing for clear() to undo.
  if (!pressed_) return;
  // One character at first; the drag takes it further.
  anchor_ = pressed_;
  focus_ = Position{pressed_->order, pressed_->index + 1};
  if (host_.roll) host_.roll->disable();
  if (host_.selecting) host_.selecting(true);
  host_.view->update();
}

void TextSelection::extendTo(QPointF point) {
  if (!pressed_) return;
  // From the pressed character to the one under the pointer, both taken, either way.
  if (std::optional<Position> at = characterAt(point)) {
    const bool before = at->order < pressed_->order || (at->order == pressed_->order && at->index < pressed_->index);
    // Going back, the anchor moves behind the pressed character to keep it selected. Pressed on 5,
    // a pointer on 8 gives 5 to 9, and one on 2 gives anchor 6 and focus 2; the end position is
    // exclusive.
    anchor_ = before ? Position{pressed_->order, pressed_->index + 1} : *pressed_;
    focus_ = before ? *at : Position{at->order, at->index + 1};
  }
  host_.view->update();
}

// Needs an active selection, since both ends are read without a check.
std::pair<TextSelection::Position, TextSelection::Position> TextSelection::ordered() const {
  Position a = *anchor_;
  Position b = *focus_;
  if (b.order < a.order || (b.order == a.order && b.index < a.index)) std::swap(a, b);
  return {a, b};
}

// The first line runs from its index to its end, the last from 0 to its index, and lines between
// are whole. With ends {2, 4} and {4, 3} and lines of 10, that is 4 to 10, 0 to 10 and 0 to 3. A
// line where nothing is left, such as a last line ending at 0, gives none.
std::optional<std::pair<int, int>> TextSelection::rangeIn(const Line* line) const {
  if (!active()) return std::nullopt;
  const auto [from, to] = ordered();
  for (int i = from.order; i <= to.order; ++i) {
    if (boxes_[size_t(i)].line != line) continue;
    const int length = line->charEndOffset() - line->charBeginOffset();
    const int begin = i == from.order ? from.index : 0;
    const int end = i == to.order ? to.index : length;
    if (end <= begin) return std::nullopt;
    return std::pair(begin, end);
  }
  return std::nullopt;
}

std::vector<TextSelection::Box> TextSelection::selectedBoxes() const {
  if (!active()) return {};
  const auto [from, to] = ordered();
  return {boxes_.begin() + from.order, boxes_.begin() + to.order + 1};
}

QString TextSelection::selectedText() const {
  QString text;
  for (const Box& box : selectedBoxes()) {
    if (const auto range = rangeIn(box.line)) {
      text += box.line->data().mid(range->first, range->second - range->first);
      // Lines that merely wrap are joined without a break. The final trim drops a newline added
      // after the last line, along with any other white space at either end.
      if (box.line->hardBreak) text += u'\n';
    }
  }
  return text.trimmed();
}

// Null as well when the selection crosses into another section; showToolbar() then leaves out the
// two actions that need one.
Section* TextSelection::findSection() const {
  const std::vector<Box> boxes = selectedBoxes();
  if (boxes.empty()) return nullptr;
  Section* section = boxes.front().line->section;
  for (const Box& box : boxes) {
    if (box.line->section != section) return nullptr;
  }
  return section;
}

void TextSelection::showToolbar() {
  delete toolbar_;
  if (!active()) return;
  std::vector<TextSelectionControlsToolbar::Item> items;
  items.push_back({QStringLiteral("复制"), [this] { copy(); }});
  if (findSection()) {
    items.push_back({QStringLiteral("听书"), [this] { listen(); }});
    items.push_back({QStringLiteral("评论"), [this] { comment(); }});
  }
  items.push_back({QStringLiteral("下划线"), [this] { underline(); }});
  // The toolbar lies in the reader body's top layer, over its panels and sheets.
  QWidget* window = host_.view->window();
  // The nearest side view above the view becomes the parent; without one the toolbar goes straight
  // into the window and no page layer is set.
  for (QWidget* w = host_.view->parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<SideView*>(w)) {
      window = w;
      break;
    }
  }
  toolbar_ = new TextSelectionControlsToolbar(std::move(items), window);
  if (window != host_.view->window()) platform::PageLayers::place(toolbar_, platform::PageLayer::selection);
  const std::vector<Box> boxes = selectedBoxes();
  const QRectF first = boxes.front().rect;
  const QRectF last = boxes.back().rect;
  const QPointF mid(host_.view->width() / 2.0, 0);
  // A first line that starts above the view counts as starting at 0. If the toolbar does not fit
  // above, it goes 18 below the last line: at top 30 with a height of 40 its y would be 30 - 8 -
  // 40 = -18, with the view at the window's origin.
  QPointF above = host_.view->mapTo(window, QPointF(mid.x(), std::max(first.top(), 0.0) - 8));
  QPointF below = host_.view->mapTo(window, QPointF(mid.x(), last.bottom() + 18));
  const QSize size = toolbar_->sizeHint();
  QPointF at = above - QPointF(size.width() / 2.0, size.height());
  if (at.y() < 0) at = below - QPointF(size.width() / 2.0, 0);
  // In a window 300 wide, a toolbar of 200 stays between x 4 and 96. The inner max keeps the upper
  // bound from falling under the lower one when the toolbar is wider than the window.
  at.setX(std::clamp(at.x(), 4.0, std::max(4.0, window->width() - size.width() - 4.0)));
  toolbar_->setGeometry(QRect(at.toPoint(), size));
  toolbar_->show();
}

void TextSelection::clear() {
  // Read before the ends are reset, because active() is false afterwards and the roll would stay
  // disabled.
  const bool was = active();
  dragged_ = nullptr;
  anchor_.reset();
  focus_.reset();
  pressed_.reset();
  extending_ = false;
  boxes_.clear();
  // Deletion is deferred because the menu's actions call clear() from inside the click of one of
  // its own buttons; hiding it makes it vanish at once.
  if (toolbar_) toolbar_->deleteLater();
  if (toolbar_) toolbar_->hide();
  if (was && host_.roll) host_.roll->enable();
  if (was && host_.selecting) host_.selecting(false);
  host_.view->update();
}

void TextSelection::copy() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(selectedText());
  clear();
}

void TextSelection::listen() {
  // Looked up before clear(), which drops the ends and boxes the search reads. The same order
  // holds in comment() and, for the text, in copy().
  Section* section = findSection();
  clear();
  if (!section || !section->paragraphs->cacheItem || !host_.context.bridge) return;
  host_.context.bridge->tuneIn(section->paragraphs->cacheItem->data, section->charBeginOffset());
}

void TextSelection::comment() {
  Section* section = findSection();
  clear();
  if (!section || !section->sign || !section->paragraphs->cacheItem) return;
  const TextCacheItem* item = section->paragraphs->cacheItem;
  if (PageHost* page = host_.context.host)
    page->openComments(BottomPopEventType::sectionComment,
                       CommentsObject{item->bookId, item->chapterId, section->sign});
}

void TextSelection::underline() {
  if (!active()) return;
  const auto [from, to] = ordered();
  const Box& first = boxes_[size_t(from.order)];
  const Box& last = boxes_[size_t(to.order)];
  const TextStyle& style = host_.context.decoration->style;
  const std::vector<double> firstXs = TextLinePainter::positions(*first.line, style);
  const std::vector<double> lastXs = TextLinePainter::positions(*last.line, style);
  const auto xAt = [](const std::vector<double>& xs, int i) {
    return xs[size_t(std::clamp<int>(i, 0, int(xs.size()) - 1))];
  };
  // In the lines' own coordinates, as the paginator laid them out.
  const QPointF start(first.line->begin.x() + xAt(firstXs, from.index) + 0.5,
                      (first.line->begin.y() + first.line->end.y()) / 2);
  const QPointF end(last.line->begin.x() + xAt(lastXs, to.index) - 0.5,
                    (last.line->begin.y() + last.line->end.y()) / 2);
  const std::vector<Paragraphs*> pages = host_.pages();
  StyleReander::reanderUnderline(pages, style, host_.context.decoration->strutStyle,
                                 host_.context.decoration->pageSize().width(), start, end);
  // `first` and `last` refer into `boxes_`, so the selection can be dropped only now. It goes
  // before the refresh, which then redraws without highlight or handles.
  clear();
  if (host_.refresh) host_.refresh();
}

void TextSelection::paint(QPainter& painter, const std::vector<Box>& shown) const {
  if (!active()) return;
  for (const Box& box : shown) {
    // Lines are matched by pointer, so `shown` may hold other lines or another order than the
    // saved boxes; those outside the selection are skipped.
    const auto range = rangeIn(box.line);
    if (!range) continue;
    const std::vector<double> xs = TextLinePainter::positions(*box.line, host_.context.decoration->style);
    const auto xAt = [&](int i) { return xs[size_t(std::clamp<int>(i, 0, int(xs.size()) - 1))]; };
    const double left = box.rect.left() + xAt(range->first);
    painter.fillRect(QRectF(left, box.rect.top(), box.rect.left() + xAt(range->second) - left, box.rect.height()),
                     QColor(0x5C, 0x78, 0xFF, 0x50));
  }
  // Drawn after the highlight so that the handles lie on top. Their places come from the boxes
  // saved at the start, not from `shown`.
  for (Handle handle : {Handle::left, Handle::right}) {
    if (const std::optional<QRectF> rect = handleRect(handle)) {
      paintHandle(painter, handle, *rect, AppTheme::light().primary);
    }
  }
}
