/*
 * Paints one page's lines from its records and keeps child widgets for the parts a reader can
 * press: a round bubble with a comment count, and the comments tile. Painting and child widgets
 * take their places from the same line records, so rebuildControls() has to run again when the
 * counts change. Page events from the bridge write a background style into the lines and repaint,
 * while the selection reads the page through callbacks. The page, its lines and the decoration are
 * borrowed and must outlive the widget.
 */
#include "pages/text/content_text_widget.h"

#include "common/utils/list/locked_chapter_face.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/list/text_cache_item.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/text_line_painter.h"
#include "pages/text/text_selection.h"

#include <QPainter>

CommentBubble::CommentBubble(QString bookId, QString chapterId, SectionSignPtr sign, PageHost* host, QWidget* parent)
    : QAbstractButton(parent),
      bookId_(std::move(bookId)),
      chapterId_(std::move(chapterId)),
      sign_(std::move(sign)),
      host_(host) {
  setFixedSize(static_cast<int>(TextLinePainter::kBubble), static_cast<int>(TextLinePainter::kBubble));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The host is held weakly, so a tap after it is gone does nothing.
    if (host_) host_->openComments(BottomPopEventType::sectionInfoComment, CommentsObject{bookId_, chapterId_, sign_});
  });
}

// A bubble without a sign is labelled as for a count of 0.
QString CommentBubble::label() const { return TextLinePainter::bubbleText(sign_ ? sign_->num : 0); }

// The shadow goes down first, one pixel lower, and the face then covers all but its lower rim. The
// box leaves two pixels free at the bottom against one on the other sides, so the shifted shadow
// still ends inside the widget: at a height of 20 the face ends at 18 and the shadow at 19.
void CommentBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 0x30));
  painter.drawEllipse(box.translated(0, 1));
  painter.setBrush(isDown() ? QColor(0xE4, 0xE8, 0xFF) : QColor(Qt::white));
  painter.drawEllipse(box);
  QFont font = painter.font();
  font.setPixelSize(10);  // 9.8 rounded to a pixel size
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, label());
}

ContentTextWidget::ContentTextWidget(Paragraphs* page, TurnController* turnController, const BodyDecoration* decoration,
                                     AudioPageBridge* bridge, PageHost* pageHost, QWidget* parent)
    : QWidget(parent),
      page_(page),
      turnController_(turnController),
      decoration_(decoration),
      bridge_(bridge),
      host_(pageHost) {
  rebuildControls();
  TextSelection::Host host;
  host.view = this;
  host.roll = turnController;
  host.context.decoration = const_cast<BodyDecoration*>(decoration);
  host.context.bridge = bridge;
  host.context.host = host_;
  // Measured at each call, so the boxes follow a resize. A box runs from the line's start to the
  // widget's right edge: a line beginning at x 20 in a widget 300 wide gets 280.
  host.boxes = [this] {
    std::vector<TextSelection::Box> boxes;
    for (Line* line : page_->lines()) {
      boxes.push_back(
          {line, QRectF(line->begin.x(), line->begin.y(), width() - line->begin.x(), line->end.y() - line->begin.y())});
    }
    return boxes;
  };
  host.pages = [this] { return std::vector<Paragraphs*>{page_}; };
  host.refresh = [this] { update(); };
  selection_ = new TextSelection(std::move(host));
  if (bridge) {
    connect(bridge, &AudioPageBridge::pageIndexChanged, this, [this](const PageIndexChanged& event) {
      // Events for another page are ignored here; the widget showing the named page restyles the
      // lines of all the bridge's pages.
      if (event.page != page_ || !bridge_) return;
      highlight(bridge_->pages(), event);
      update();
    });
    // A widget built after the event was sent has missed it, so the last change is applied here if
    // it concerns this page.
    if (const auto& last = bridge->lastChange(); last && last->page == page_) highlight(bridge->pages(), *last);
  }
}

// Clears before it sets, so no earlier section stays marked. An event without a section therefore
// just removes the highlight.
void ContentTextWidget::highlight(const std::vector<Paragraphs*>& pages, const PageIndexChanged& event) {
  for (Paragraphs* page : pages) {
    for (Line* line : page->lines()) line->readingStyle.clear();
  }
  if (!event.section) return;
  for (const auto& line : event.section->lines) {
    line->readingStyle = {InLineStyle{0, line->charEndOffset(), InLineStyle::background}};
  }
}

// Deletes the old controls at once, so it must not be called from a signal handler of one of them.
// A page without a cache item still gets its controls, with empty ids.
void ContentTextWidget::rebuildControls() {
  for (QWidget* control : controls_) delete control;
  controls_.clear();
  const TextCacheItem* item = page_->cacheItem;
  const QString bookId = item ? item->bookId : QString();
  const QString chapterId = item ? item->chapterId : QString();
  // The lowest line end met so far, under which the tile hangs. With lines ending at 96 and 120.6
  // the tile is moved to the whole pixel 120, and its "top" property keeps the exact 120.6.
  double bottom = 0;
  for (const auto& section : page_->sections) {
    for (const auto& line : section->lines) {
      if (auto* comments = dynamic_cast<CommentsLine*>(line.get())) {
        auto* tile = new CommentsTile(bookId, chapterId, section->sign, comments->higth, host_, this);
        tile->move(static_cast<int>((width() - tile->width()) / 2), static_cast<int>(bottom));
        tile->setProperty("top", bottom);
        // A child added to a parent already on screen stays hidden until it is shown.
        tile->show();
        controls_.push_back(tile);
        continue;
      }
      bottom = std::max(bottom, line->end.y());
      const double top = line->begin.y();
      for (const TextLinePainter::Bubble& bubble :
           TextLinePainter::bubbles(*line, decoration_->style, 0, top, line->end.y() - top)) {
        auto* button = new CommentBubble(bookId, chapterId, bubble.sign, host_, this);
        button->move(bubble.box.topLeft().toPoint());
        button->show();
        controls_.push_back(button);
      }
    }
  }
}

// Centres the tile anew and keeps its y: 300 wide in 400 gives x 50. Bubbles stay where their line
// put them.
void ContentTextWidget::resizeEvent(QResizeEvent*) {
  for (QWidget* control : controls_) {
    if (auto* tile = qobject_cast<CommentsTile*>(control)) tile->move((width() - tile->width()) / 2, tile->y());
  }
}

// Comments lines are skipped because their tile is a widget of its own. The selection is painted
// after the text and so lies over it.
void ContentTextWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const auto& section : page_->sections) {
    for (const auto& line : section->lines) {
      if (dynamic_cast<CommentsLine*>(line.get())) continue;
      const double top = line->begin.y();
      TextLinePainter::paint(painter, *line, decoration_->style, 0, top, line->end.y() - top);
    }
  }
  if (selection_->active()) {
    std::vector<TextSelection::Box> shown;
    for (Line* line : page_->lines()) {
      shown.push_back({line, QRectF(line->begin.x(), line->begin.y(), width(), line->end.y() - line->begin.y())});
    }
    selection_->paint(painter, shown);
  }
  const TextCacheItem* item = page_->cacheItem;
  // A shut chapter that came with some text shows that text and no lock.
  if (item && item->isShut() && item->data.isEmpty()) {
    // A chapter the service refused without its text: it must be bought, or the user sign in, first.
    const double size = LockedChapterFace::kLockSize;
    // Centred across, with its top a third of the way down: y 200 in a height of 600.
    LockedChapterFace::paintLock(painter, QRectF(width() / 2.0 - size / 2, height() / 3.0, size, size));
  }
}
