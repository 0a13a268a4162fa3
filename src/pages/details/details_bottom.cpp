/*
 * Builds the bottom bar of a book's details: a catalogue button, a scrolling strip of chapter
 * cards and a read button laid over the strip's right end. The shared book state drives it: a
 * change of book or chapter index rebuilds the strip through applyStrip() and refreshes the read
 * button through setMode(). DetailsBottomRules decides which cards show and what the read button
 * says and opens. Taps end in openChapter() or popChapters(), which hand over to the details
 * service. Scrolling the strip switches the wording of the read button.
 */
#include "pages/details/details_bottom.h"

#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/painted_shadow.h"
#include "common/widgets/scroll_horizontal_listener.h"
#include "common/widgets/tap_label.h"
#include "pages/details/chapter_card.h"
#include "pages/details/details_style.h"
#include "platform/clock.h"
#include "platform/page_layers.h"
#include "platform/scroll_view.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The catalogue button: a list icon above "目录" on a white raised surface.
class CatalogueButton : public QWidget {
 public:
  CatalogueButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    using namespace details_style;
    setObjectName(QStringLiteral("CatalogueButton"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    // The layout keeps the shadow's room free on each side, and the same margins are removed in
    // paintEvent(), so the labels stay on the white surface.
    const QMargins room = PaintedShadow::margins(kCatalogueShadow);
    column->setContentsMargins(room.left(), kCataloguePadding + room.top(), room.right(),
                               kCataloguePadding + room.bottom());
    column->setSpacing(0);
    auto* icon = new QLabel(QStringLiteral("list"), this);
    icon->setFont(MaterialIcon::font(kCatalogueIconSize));
    icon->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(Translation::tr(QStringLiteral("catalogue")), this);
    QFont light = text->font();
    light.setPixelSize(kCatalogueFont);
    light.setWeight(QFont::Light);
    text->setFont(light);
    text->setAlignment(Qt::AlignCenter);
    // The press is the button's, wherever on it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon);
    column->addWidget(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    using namespace details_style;
    QPainter p(this);
    const QRectF surface = QRectF(rect()).marginsRemoved(PaintedShadow::margins(kCatalogueShadow));
    PaintedShadow::paint(p, surface, kCatalogueShadow);
    p.fillRect(surface, Qt::white);
  }
  // Accepting the press makes this widget the receiver of the release and keeps the press from the
  // widgets behind it.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

DetailsBottom::DetailsBottom(DetailsService& detailsService, SlidingSheetController* sheet,
                             ChapterTitleListControllor* chapterList, platform::Observable<double>* barOpacity,
                             std::shared_ptr<BookInfoState> state, QWidget* parent)
    : FadeBox(parent), detailsService_(detailsService), sheet_(sheet), chapterList_(chapterList) {
  using namespace details_style;
  setObjectName(QStringLiteral("DetailsBottom"));
  setFixedHeight(kBarHeight);
  face_ = new QWidget(this);
  face_->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(face_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  catalogue_ = new CatalogueButton([this] { popChapters(); }, face_);
  row->addWidget(catalogue_, 1);

  auto* scroll = new platform::SingleChildScrollView(Qt::Horizontal);
  stripRow_ = new QWidget;
  cardsLayout_ = new QHBoxLayout(stripRow_);
  // The cards carry their own shadow room, so it is taken off the padding: the painted surface,
  // not the widget's edge, ends up kStripPadding from the top and bottom.
  cardsLayout_->setContentsMargins(kStripStart, kStripPadding - ChapterCard::kShadowRoom, 0,
                                   kStripPadding - ChapterCard::kShadowRoom);
  cardsLayout_->setSpacing(0);
  // The cards are made once and reused. A tap passes the position, not a chapter, because what a
  // position shows changes with each applyStrip(); tapPosition() looks it up in slots_ at that
  // moment.
  for (int p = 0; p < kStripPositions; ++p) {
    auto* card = new ChapterCard(
        QString(), [this, p] { tapPosition(p); }, stripRow_);
    card->setMinimumWidth(kCardMinWidth + 2 * ChapterCard::kShadowRoom);
    card->setContentsMargins(kCardPadding, 0, kCardPadding, 0);
    card->hide();
    auto* gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    cardsLayout_->addWidget(card);
    // The layout owns the spacer; gaps_ only points to it so that its width can change later.
    cardsLayout_->addSpacerItem(gap);
    cards_ << card;
    gaps_ << gap;
  }
  scroll->setChild(stripRow_);
  strip_ = new ScrollHorizontalListener(
      scroll, [this] { onScrollStart(); }, [this] { onScrollEnd(); }, face_);
  row->addWidget(strip_, kStripShare);

  read_ = new TapLabel(
      QString(),
      [this] {
        // The state and index are read at the tap, so the button follows a state replaced after
        // construction.
        if (!state_) return;
        if (const auto index =
                DetailsBottomRules::readIndex(int(state_->book().chapterInfos.size()), state_->chapterIndex()))
          openChapter(*index);
      },
      face_);
  read_->setObjectName(QStringLiteral("ReadButton"));
  read_->setAlignment(Qt::AlignCenter);
  // Greyed for a book without chapters, which gives it nothing to open.
  read_->setStyleSheet(QStringLiteral("QLabel#ReadButton { background: %1; color: white; font-size: %2px; }"
                                      "QLabel#ReadButton:disabled { background: %3; }")
                           .arg(kAccent.name())
                           .arg(kReadFont)
                           .arg(kReadDisabled.name()));
  // Over the right end of the strip.
  platform::PageLayers::place(read_, platform::PageLayer::chrome);
  setContent(face_);

  if (barOpacity) barOpacity->bind(this, [this](double opacity) { setOpacity(opacity); });
  // This comes last because it fills the cards and the read button made above. A null state
  // returns from setState() at once, leaving the cards hidden and the read button without text.
  setState(std::move(state));
}

void DetailsBottom::setState(std::shared_ptr<BookInfoState> state) {
  if (state == state_) return;
  // The old state is shared and may outlive this use of it; without the disconnect its changes
  // would still refresh the bar.
  if (state_) state_->disconnect(this);
  state_ = std::move(state);
  if (state_) {
    const auto follow = [this] {
      applyStrip();
      setMode(mode_);
    };
    connect(state_.get(), &BookInfoState::chapterIndexChanged, this, follow);
    connect(state_.get(), &BookInfoState::bookChanged, this, follow);
  }
  applyStrip();
  setMode(mode_);
}

QSize DetailsBottom::sizeHint() const { return {details_style::kPhoneWidth, details_style::kBarHeight}; }

void DetailsBottom::resizeEvent(QResizeEvent* event) {
  FadeBox::resizeEvent(event);
  // Over the right end of the strip, the bar's full height.
  const int width = std::max(details_style::kReadMinWidth, this->width() / details_style::kReadWidthDivisor);
  read_->setGeometry(this->width() - width, 0, width, height());
}

// Lists the cards in strip order. isHidden() tells of an explicit hide, so the answer also holds
// before the bar itself is on screen, when isVisible() would be false for each card.
QList<QWidget*> DetailsBottom::cards() const {
  QList<QWidget*> list;
  for (ChapterCard* card : cards_)
    if (!card->isHidden()) list << card;
  return list;
}

QString DetailsBottom::readLabel() const { return read_->text(); }

void DetailsBottom::applyStrip() {
  const int count = state_ ? int(state_->book().chapterInfos.size()) : 0;
  const int current = state_ ? state_->chapterIndex() : -1;
  // A chapter that stays in the window fades from the fill it showed, wherever it moves.
  QHash<int, double> shown;
  // These levels must be collected before the loop below overwrites the cards. They are keyed by
  // chapter: if chapter 5 is half faded at position 3 and moves to position 1, the card there
  // starts at 0.5. The more card has no chapter and is passed over.
  for (ChapterCard* card : std::as_const(cards_))
    if (!card->isHidden() && card->property("chapter").isValid())
      shown.insert(card->property("chapter").toInt(), card->fillLevel());
  // No slots yet means nothing was shown before, so the first filling takes its colours without a
  // fade.
  const bool first = slots_.isEmpty();
  slots_ = DetailsBottomRules::window(count, current);
  for (int p = 0; p < cards_.size(); ++p) {
    ChapterCard* card = cards_[p];
    const ChapterCardSlot slot = slots_.value(p);
    const bool empty = slot.kind == ChapterCardSlot::Kind::empty;
    const bool more = slot.kind == ChapterCardSlot::Kind::more;
    // A spacer resized inside a layout takes effect only once the layout is invalidated, which
    // happens after the loop.
    gaps_[p]->changeSize(empty ? 0 : slot.rightMargin, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    card->setVisible(!empty);
    if (empty) {
      card->setProperty("chapter", QVariant());
      continue;
    }
    card->setObjectName(more ? QStringLiteral("MoreCard") : QStringLiteral("ChapterCard"));
    card->setText(slot.label);
    card->setProperty("chapter", more ? QVariant() : QVariant(slot.chapter));
    std::optional<double> from;
    // When the current chapter moves from 4 to 5 with both in view, 4 starts at 1 and fades out
    // while 5 starts at 0 and fades in. A chapter new to the window starts at its own target, so
    // it does not fade.
    if (!more && !first) from = shown.value(slot.chapter, slot.current ? 1.0 : 0.0);
    card->setCurrent(slot.current, from);
  }
  // The strip's scroll view sizes the row to its new hint (the row's own resize would
  // leave it at the hint's height, below the bar's).
  cardsLayout_->invalidate();
}

void DetailsBottom::setMode(ReadButtonMode mode) {
  // The mode is kept even without a state, so that the next setState() can apply it.
  mode_ = mode;
  if (!state_) return;
  const int count = int(state_->book().chapterInfos.size());
  read_->setText(DetailsBottomRules::readLabel(mode, count, state_->chapterIndex()));
  // The same readIndex() rule decides here and in the tap, so the button is enabled just when it
  // has a chapter to open.
  read_->setEnabled(DetailsBottomRules::readIndex(count, state_->chapterIndex()).has_value());
}

void DetailsBottom::onScrollEnd() { setMode(ReadButtonMode::goOn); }

// Scrolling back to the chapter number is delayed from the start of the scroll, while the end of a
// scroll sets goOn at once. The end does not cancel a timer already running.
void DetailsBottom::onScrollStart() {
  // Gone with the bar: a change due after it closed does nothing.
  QTimer::singleShot(platform::Clock::timerMs(details_style::kModeBackMs), this,
                     [this] { setMode(ReadButtonMode::chapterNumber); });
}

// An empty slot matches neither branch and does nothing.
void DetailsBottom::tapPosition(int position) {
  const ChapterCardSlot slot = slots_.value(position);
  if (slot.kind == ChapterCardSlot::Kind::more) {
    popChapters();
  } else if (slot.kind == ChapterCardSlot::Kind::chapter) {
    openChapter(slot.chapter);
  }
}

void DetailsBottom::openChapter(int index) {
  if (!state_) return;
  detailsService_.jumpToReading(state_->book(), ReadingJump{.chapterIndex = index});
}

void DetailsBottom::popChapters() {
  // The chapter list needs the sheet, its list controller and a book; with one of them absent the
  // tap is ignored.
  if (!sheet_ || !chapterList_ || !state_) return;
  // The connection starts the task without waiting for it here and ties its completion to this
  // bar; nothing is left to do when it finishes.
  QCoro::connect(detailsService_.popChapterListBottom(sheet_, chapterList_, state_->book().bookId.value_or(QString())),
                 this, [] {});
}
