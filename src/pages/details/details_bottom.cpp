#include "pages/details/details_bottom.h"

#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/scroll_horizontal_listener.h"
#include "common/widgets/tap_label.h"
#include "pages/details/chapter_card.h"
#include "pages/details/details_bottom_rules.h"
#include "pages/details/details_style.h"
#include "platform/clock.h"
#include "platform/scroll_view.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void elevate(QWidget* w, double blur) {
  auto* shadow = new QGraphicsDropShadowEffect(w);
  shadow->setBlurRadius(blur);
  shadow->setOffset(0, 1);
  shadow->setColor(QColor(0, 0, 0, 60));
  w->setGraphicsEffect(shadow);
}

}  // namespace

DetailsBottom::DetailsBottom(SlidingSheetController* sheet, ChapterTitleListControllor* chapterList,
                             platform::Observable<double>* barOpacity, std::shared_ptr<BookInfoState> state,
                             QWidget* parent)
    : QWidget(parent), sheet_(sheet), chapterList_(chapterList), state_(std::move(state)) {
  using namespace details_style;
  setFixedHeight(kBarHeight);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* catalogue = new TapLabel(
      QString(), [this] { popChapters(); }, this);
  auto* catalogueColumn = new QVBoxLayout(catalogue);
  catalogueColumn->setContentsMargins(0, 6, 0, 6);
  catalogueColumn->setSpacing(0);
  auto* icon = new QLabel(QStringLiteral("list"), catalogue);
  icon->setFont(MaterialIcon::font(24));
  icon->setAlignment(Qt::AlignCenter);
  auto* text = new QLabel(Translation::tr(QStringLiteral("catalogue")), catalogue);
  QFont light = text->font();
  light.setPixelSize(kCatalogueFont);
  light.setWeight(QFont::Light);
  text->setFont(light);
  text->setAlignment(Qt::AlignCenter);
  catalogueColumn->addWidget(icon);
  catalogueColumn->addWidget(text);
  catalogue->setAutoFillBackground(true);
  elevate(catalogue, 8);
  catalogue_ = catalogue;
  row->addWidget(catalogue, 1);

  auto* scroll = new platform::SingleChildScrollView(Qt::Horizontal);
  stripRow_ = new QWidget;
  cardsLayout_ = new QHBoxLayout(stripRow_);
  cardsLayout_->setContentsMargins(10, 12, 0, 12);
  cardsLayout_->setSpacing(0);
  scroll->setChild(stripRow_);
  strip_ = new ScrollHorizontalListener(
      scroll, [this] { onScrollStart(); }, [this] { onScrollEnd(); }, this);
  row->addWidget(strip_, 8);

  read_ = new TapLabel(
      QString(),
      [this] {
        if (const auto index =
                DetailsBottomRules::readIndex(int(state_->book().chapterInfos.size()), state_->chapterIndex()))
          openChapter(*index);
      },
      this);
  read_->setAlignment(Qt::AlignCenter);
  read_->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 14px;").arg(kAccent.name()));
  read_->raise();

  if (barOpacity) {
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    barOpacity->bind(this, [effect](double opacity) { effect->setOpacity(opacity); });
  }
  connect(state_.get(), &BookInfoState::chapterIndexChanged, this, [this] {
    rebuildStrip();
    setMode(mode_);
  });
  connect(state_.get(), &BookInfoState::bookChanged, this, [this] {
    rebuildStrip();
    setMode(mode_);
  });
  rebuildStrip();
  setMode(1);
}

QSize DetailsBottom::sizeHint() const { return {375, details_style::kBarHeight}; }

void DetailsBottom::resizeEvent(QResizeEvent*) {
  // Over the right end of the strip, the bar's full height.
  const int width = std::max(64, this->width() / 5);
  read_->setGeometry(this->width() - width, 0, width, height());
  read_->raise();
}

QList<QWidget*> DetailsBottom::cards() const {
  QList<QWidget*> list;
  for (int i = 0; i < cardsLayout_->count(); ++i) {
    if (QWidget* w = cardsLayout_->itemAt(i)->widget()) list << w;
  }
  return list;
}

QString DetailsBottom::readLabel() const { return read_->text(); }

void DetailsBottom::rebuildStrip() {
  using namespace details_style;
  // A chapter that stays in the window fades from the fill it showed.
  QHash<int, double> shown;
  while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      if (auto* card = dynamic_cast<ChapterCard*>(w); card && card->property("chapter").isValid())
        shown.insert(card->property("chapter").toInt(), card->fillLevel());
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const int count = int(state_->book().chapterInfos.size());
  for (const ChapterCardSlot& slot : DetailsBottomRules::window(count, state_->chapterIndex())) {
    if (slot.kind == ChapterCardSlot::Kind::empty) continue;
    const int chapter = slot.chapter;
    const bool more = slot.kind == ChapterCardSlot::Kind::more;
    auto* card = new ChapterCard(
        slot.label,
        [this, chapter, more] {
          if (more) {
            popChapters();
          } else {
            openChapter(chapter);
          }
        },
        stripRow_);
    card->setObjectName(more ? QStringLiteral("MoreCard") : QStringLiteral("ChapterCard"));
    if (!more) card->setProperty("chapter", chapter);
    card->setMinimumWidth(36);
    card->setContentsMargins(8, 0, 8, 0);
    card->setCurrent(slot.current, more ? std::nullopt : std::optional(shown.value(chapter, slot.current ? 1 : 0)));
    elevate(card, 4);
    cardsLayout_->addWidget(card);
    cardsLayout_->addSpacing(slot.rightMargin);
  }
  stripRow_->adjustSize();
}

void DetailsBottom::setMode(int mode) {
  mode_ = mode;
  read_->setText(DetailsBottomRules::readLabel(mode, int(state_->book().chapterInfos.size()), state_->chapterIndex()));
}

void DetailsBottom::onScrollEnd() { setMode(0); }

void DetailsBottom::onScrollStart() {
  // Gone with the bar: a change due after it closed does nothing.
  QTimer::singleShot(platform::Clock::timerMs(details_style::kModeBackMs), this, [this] { setMode(1); });
}

void DetailsBottom::openChapter(int index) {
  DetailsService::to().jumpToReading(state_->book(), ReadingJump{.chapterIndex = index});
}

void DetailsBottom::popChapters() {
  if (!sheet_ || !chapterList_) return;
  QCoro::connect(
      DetailsService::to().popChapterListBottom(sheet_, chapterList_, state_->book().bookId.value_or(QString())), this,
      [] {});
}
