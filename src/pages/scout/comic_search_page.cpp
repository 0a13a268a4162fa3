/*
 * Runs the search page: a bar with the field above a stack that shows either the suggestion side,
 * itself a list or the hot words, or the results. Typing goes through buildSuggestions() into the
 * controller's watched query; the controller waits for a pause, fetches, and its
 * suggestionsChanged signal refills the rows. Enter, the search button, a tapped row and a tapped
 * chip all end in showResults(), which hands the text to the controller and waits for the first
 * page. The controller outlives the page, so close() clears the query it watched.
 */
#include "pages/scout/comic_search_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/routers/app_pages.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/futuer_icon_button.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/tap_label.h"
#include "common/widgets/wrap_layout.h"
#include "pages/scout/scout_controller.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One suggestion in one line, the query's occurrences in red, a thin grey line below.
class SuggestionRow : public QWidget {
 public:
  // pieces_ is built from suggestion_, not from the parameter, which has been moved from by then.
  // This relies on suggestion_ being declared before pieces_. For "One Piece one" and the query
  // "one" the pieces are "One" in red, " Piece " in black and "one" in red.
  SuggestionRow(QString suggestion, QString query, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent),
        suggestion_(std::move(suggestion)),
        pieces_(highlightKeyword(suggestion_, query)),
        onTap_(std::move(onTap)) {
    setFixedHeight(ComicSearchPage::kSuggestionRowHeight);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    setObjectName(suggestion_);
    setAccessibleName(suggestion_);
  }
  const QList<HighlightPiece>& pieces() const { return pieces_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int right = width() - 16;
    int x = 16;
    // drawText() takes the baseline, not the top: in a row of 40 with a font height of 19 and an
    // ascent of 15 this is 10 + 15 = 25.
    const int baseline = (height() - fm.height()) / 2 + fm.ascent();
    for (const HighlightPiece& piece : pieces_) {
      p.setPen(piece.highlighted ? QColor(Qt::red) : QColor(Qt::black));
      const int w = fm.horizontalAdvance(piece.text);
      // The first piece that does not fit is cut to the space left and ends the line. With right
      // at 344, a piece 80 wide starting at 300 gets 44 pixels, and the pieces after it are not
      // drawn.
      if (x + w > right) {
        p.drawText(x, baseline, elidedLine(piece.text, fm, right - x));
        break;
      }
      p.drawText(x, baseline, piece.text);
      x += w;
    }
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawLine(0, height() - 1, width(), height() - 1);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so a
    // press dragged off the row does nothing.
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QString suggestion_;
  QList<HighlightPiece> pieces_;
  std::function<void()> onTap_;
};

}  // namespace

// The controller must have been through onInit(), as to() ensures: its pager is null before that,
// and the results view reads the pager's items during construction.
ComicSearchPage::ComicSearchPage(ScoutController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildBar());

  body_ = new QStackedWidget(this);
  suggestions_ = new QStackedWidget(body_);

  auto* listScroll = new QScrollArea(suggestions_);
  listScroll->setWidgetResizable(true);
  listScroll->setFrameShape(QFrame::NoFrame);
  suggestionList_ = new QWidget;
  suggestionRows_ = new QVBoxLayout(suggestionList_);
  suggestionRows_->setContentsMargins(0, 0, 0, 0);
  suggestionRows_->setSpacing(0);
  // This stretch stays the last item and holds the rows at the top; fillSuggestionRows() inserts
  // before it and never removes it.
  suggestionRows_->addStretch(1);
  listScroll->setWidget(suggestionList_);
  suggestions_->addWidget(listScroll);

  hotWords_ = new QWidget(suggestions_);
  auto* hotColumn = new QVBoxLayout(hotWords_);
  hotColumn->setContentsMargins(10, 10, 10, 10);
  auto* chips = new WrapLayout(5, 5);
  chips->setCentred(true);
  // The chips' layout has to be the first item here, since fillHotWords() fetches it with
  // itemAt(0).
  hotColumn->addLayout(chips);
  hotColumn->addStretch(1);
  suggestions_->addWidget(hotWords_);

  results_ = new NewPullOrdinaryRefreshWidget(
      controller_.pullRefresherOrdinaryController(),
      BookCardGrid::builder(controller_.pullRefresherOrdinaryController()->items(), kResultAspectRatio), true, false,
      body_);
  body_->addWidget(suggestions_);
  body_->addWidget(results_);
  column->addWidget(body_, 1);

  // An answer that arrives while the hot words show, for example after the field was emptied, does
  // not replace them.
  connect(&controller_, &ScoutController::suggestionsChanged, this, [this] {
    if (suggestions_->currentWidget() != hotWords_) fillSuggestionRows();
  });
  // textEdited fires for the user's typing but not for setText, so the text that choose() puts
  // into the field asks for no suggestions.
  connect(field_, &QLineEdit::textEdited, this, [this] { buildSuggestions(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { QCoro::connect(showResults(), this, [] {}); });
  // Back in the field after a search: the suggestions for what it holds.
  field_->onFocusIn([this] {
    if (!showsResults()) return;
    body_->setCurrentWidget(suggestions_);
    buildSuggestions();
  });

  // Each opening starts on the suggestions, so the hot words show first.
  body_->setCurrentWidget(suggestions_);
  buildSuggestions();
}

QWidget* ComicSearchPage::buildBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("AppBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 4, 0);
  auto* back = new QToolButton(bar);
  MaterialIcon::applyTo(back, QStringLiteral("arrow_back"));
  connect(back, &QToolButton::clicked, this, &ComicSearchPage::close);
  platform::PageKeys::backArrow(back);
  field_ = new NotifyingWidget<QLineEdit>(bar);
  field_->setFrame(false);
  field_->setStyleSheet(QStringLiteral("background: transparent; font-size: 18px;"));
  searchButton_ = new FutuerIconButton([this] { return showResults(); }, QStringLiteral("search"), bar);
  auto* grid = new QToolButton(bar);
  MaterialIcon::applyTo(grid, QStringLiteral("window"));
  connect(grid, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->pushNamed(QString(AppRoutes::classify), {});
  });
  row->addWidget(back);
  row->addWidget(field_, 1);
  row->addWidget(searchButton_);
  row->addWidget(grid);
  return bar;
}

// Falls back to the root navigator when the context is null or lies in none, and does nothing
// without either. Each opening gets a new page on the same controller.
void ComicSearchPage::open(QWidget* context) {
  platform::Navigator* nav = context ? platform::Navigator::of(context) : nullptr;
  if (!nav) nav = platform::Navigator::root();
  if (!nav) return;
  nav->push(platform::RoutePage{
      QString(), [](const platform::Route&) -> QWidget* { return new ComicSearchPage(ScoutController::to()); },
      nullptr});
}

bool ComicSearchPage::showsResults() const { return body_->currentWidget() == results_; }

// Both stacks are checked, because the inner one keeps hotWords_ as its current page while the
// results cover it.
bool ComicSearchPage::showsHotWords() const {
  return body_->currentWidget() == suggestions_ && suggestions_->currentWidget() == hotWords_;
}

QList<QWidget*> ComicSearchPage::suggestionRows() const {
  QList<QWidget*> rows;
  for (int i = 0; i < suggestionRows_->count(); ++i) {
    // The trailing stretch is an item without a widget and is skipped.
    if (QWidget* w = suggestionRows_->itemAt(i)->widget()) rows << w;
  }
  return rows;
}

QList<TapLabel*> ComicSearchPage::hotWordChips() const {
  return hotWords_->findChildren<TapLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void ComicSearchPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typing goes into the field as soon as the page opens.
  if (focusedOnce_) return;
  // Later show events must not focus the field again: that would run the focus handler and turn a
  // page of results back into suggestions.
  focusedOnce_ = true;
  field_->setFocus(Qt::OtherFocusReason);
}

// Non-empty text that differs from the watched query starts a new round. Setting the query starts
// the controller's 800 ms wait, and state 0 keeps the old suggestions from appearing under the new
// text until an answer sets it to 1. The state must be reset before showSuggestionList(), which
// reads it.
void ComicSearchPage::buildSuggestions() {
  const QString text = field_->text();
  if (!text.isEmpty() && text != controller_.watchedQuery().value()) {
    controller_.watchedQuery().set(text);
    controller_.setSuggestionState(0);
    showSuggestionList();
    return;
  }
  showHotWords();
}

void ComicSearchPage::showSuggestionList() {
  suggestions_->setCurrentIndex(0);
  fillSuggestionRows();
}

void ComicSearchPage::fillSuggestionRows() {
  // takeAt() passes the item to the caller and leaves its widget alive, so both are freed here.
  // Stopping at one item spares the stretch.
  while (suggestionRows_->count() > 1) {
    QLayoutItem* item = suggestionRows_->takeAt(0);
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (controller_.suggestionState() == 0) return;
  // The highlight follows what the field holds now, which may already be longer than the text the
  // answer was asked for.
  const QString query = field_->text();
  int at = 0;
  for (const QString& suggestion : controller_.suggestionList()) {
    suggestionRows_->insertWidget(at++,
                                  new SuggestionRow(
                                      suggestion, query, [this, suggestion] { choose(suggestion); }, suggestionList_));
  }
}

void ComicSearchPage::showHotWords() {
  suggestions_->setCurrentWidget(hotWords_);
  // Each showing takes a new number, and an answer fills the chips only if its number is still the
  // latest: with requests 1 and 2 under way, the answer to 1 is dropped. With this as context, the
  // callback does not run once the page is gone.
  const quint64 request = ++hotWordRequest_;
  QCoro::connect(HotWords::obtainHotWords(), this, [this, request](const QStringList& words) {
    if (request == hotWordRequest_) fillHotWords(words);
  });
}

void ComicSearchPage::fillHotWords(const QStringList& words) {
  // The casts are unchecked and depend on the layout order set in the constructor.
  auto* chips = static_cast<WrapLayout*>(static_cast<QVBoxLayout*>(hotWords_->layout())->itemAt(0)->layout());
  if (words == shownHotWords_) return;  // the run's words never change once known
  shownHotWords_ = words;
  while (QLayoutItem* item = chips->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const QString& word : words) {
    // An empty word would be an empty chip that searches for nothing.
    if (word.trimmed().isEmpty()) continue;
    // A word longer than the row is cut to it.
    auto* chip = new TapLabel(
        word, [this, word] { choose(word); }, hotWords_);
    chip->setStyleSheet(
        QStringLiteral("background: #FFA726; color: #424242; border: none; border-radius: 4px;"
                       " padding: 4px 8px; font-size: 14px;"));
    chips->addWidget(chip);
  }
}

// The field is filled first, because showResults() takes its search text from there.
void ComicSearchPage::choose(const QString& text) {
  field_->setText(text);
  QCoro::connect(showResults(), this, [] {});
}

// After the wait no member is touched, so the page may close while the search is running.
QCoro::Task<> ComicSearchPage::showResults() {
  body_->setCurrentWidget(results_);
  field_->clearFocus();
  const QString text = field_->text();
  controller_.setSearchText(text);
  co_await controller_.rest(text);
}

void ComicSearchPage::close() {
  // Left in place, the old query would equal the same word typed on the next page, and
  // buildSuggestions() would show the hot words instead of asking again. The empty text itself
  // sends no request, as suggestion() returns at once for it.
  controller_.watchedQuery().set(QString());
  if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
}
