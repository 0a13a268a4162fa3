/*
 * Draws the filter bar and the panel of option chips that unrolls below a tapped header. A tap
 * goes to toggle, which lays a scrim with a white panel over the page and starts the animation;
 * its values drive placePanel, and a run back to 0 takes the panel away. Choices are written to
 * the controller, whose modelsChanged signal then rebuilds headers and chips from the models. The
 * fields panel_, filter_ and panelMenu_ describe the one open panel and are cleared together.
 */
#include "pages/classify/drop_down_menu.h"

#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/wrap_layout.h"
#include "pages/classify/classify_controller.h"
#include "pages/classify/classify_style.h"
#include "platform/animation_controller.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The dimmed page under an open panel: a press on it, or on the panel beside its chips
// (a chip, being a button, keeps its own), closes it, and the page beneath never hears it.
class Scrim : public QWidget {
 public:
  Scrim(std::function<double()> opacity, std::function<void()> onPress, QWidget* parent)
      : QWidget(parent), opacity_(std::move(opacity)), onPress_(std::move(onPress)) {
    setObjectName(QStringLiteral("FilterOverlay"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The animation value is asked for at each paint, so the shade follows it as long as
    // placePanel calls update(). Halfway, at 0.5, the alpha is 33.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * classify_style::kScrimOpacity * opacity_())));
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    onPress_();
  }

 private:
  std::function<double()> opacity_;
  std::function<void()> onPress_;
};

// The white panel of chips; its height follows theirs for its width whenever they change
// (made again, shown or hidden).
class FilterPanel : public QWidget {
 public:
  FilterPanel(std::function<void()> onLayoutRequest, QWidget* parent)
      : QWidget(parent), onLayoutRequest_(std::move(onLayoutRequest)) {}

 protected:
  bool event(QEvent* event) override {
    // Qt sends this event when the layout's contents change. No parent layout manages the panel,
    // so its height has to be set by hand.
    if (event->type() == QEvent::LayoutRequest) onLayoutRequest_();
    return QWidget::event(event);
  }

 private:
  std::function<void()> onLayoutRequest_;
};

// A menu's title and its arrow; accent while open or while a filter of it is set.
class MenuHeader : public QWidget {
 public:
  // The model is copied, so a header does not follow later changes; rebuild() makes new headers
  // instead.
  MenuHeader(const DropDownMenuModel& model, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), model_(model), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(model.title);
  }
  // A chosen option's text replaces its category's name in the title, so a title unlike the
  // default means that a filter is set.
  bool accent() const { return model_.isOpen || model_.title != model_.defaultTitle; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(classify_style::kHeaderFont);
    p.setFont(f);
    const QColor color = accent() ? classify_style::kAccent : QColor(Qt::black);
    const QFontMetrics fm(f);
    const int arrow = 20;
    // The text leaves 20 for the arrow and 4 for a gap, then text and arrow are centred as one
    // block. In a header 200 wide, a text of 60 starts at 60 and the arrow at 120.
    const QString text = elidedLine(model_.title, fm, width() - arrow - 4);
    const int w = fm.horizontalAdvance(text) + arrow;
    const int x = (width() - w) / 2;
    p.setPen(color);
    p.drawText(QRect(x, 0, w - arrow, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    MaterialIcon::paint(p, QRectF(x + w - arrow, (height() - arrow) / 2.0, arrow, arrow),
                        model_.isOpen ? QStringLiteral("arrow_drop_up") : QStringLiteral("arrow_drop_down"), color,
                        arrow);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A release outside the header cancels the tap.
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  DropDownMenuModel model_;
  std::function<void()> onTap_;
};

// For widgets whose own event may have led here: they leave the screen and the tree at once, but
// are deleted only when control is back in the event loop.
void discard(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace

DropDownMenu::DropDownMenu(ClassifyController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      row_(new QHBoxLayout(this)),
      animation_(new platform::AnimationController(this, classify_style::kPanelMs)) {
  setFixedHeight(classify_style::kFilterBarHeight);
  setAutoFillBackground(true);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  connect(animation_, &platform::AnimationController::valueChanged, this, [this](double v) {
    Q_UNUSED(v)
    placePanel();
  });
  // The signal can follow a run in either direction; the value tells a finished closing from a
  // finished opening.
  connect(animation_, &platform::AnimationController::ended, this, [this] {
    // Run back to 0: the panel closes.
    if (panel_ && animation_->value() <= 0) {
      _hideOverlay();
      rebuild();
    }
  });
  connect(&controller_, &ClassifyController::modelsChanged, this, [this] {
    // Not while the page goes out of sight (its window closing): no headers are made then.
    if (!isVisible()) {
      // Remembered for showEvent, which catches up on the missed change.
      stale_ = true;
      return;
    }
    rebuild();
    fillFilterWidget();
  });
  rebuild();
}

DropDownMenu::~DropDownMenu() {
  // The panel is a child of the page, not of this widget, so it would not be deleted along with
  // the menu.
  if (panel_) delete panel_;
}

void DropDownMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reads and clears the flag in one step, so a show without a missed change does no work.
  if (!std::exchange(stale_, false)) return;
  rebuild();
  fillFilterWidget();
}

QList<QWidget*> DropDownMenu::headers() const {
  QList<QWidget*> list;
  for (int i = 0; i < row_->count(); ++i) {
    if (QWidget* w = row_->itemAt(i)->widget()) list << w;
  }
  return list;
}

void DropDownMenu::rebuild() {
  // Headers go later: a tap on one can lead here.
  while (QLayoutItem* item = row_->takeAt(0)) {
    discard(item->widget());
    // A layout item does not own its widget, so the two are disposed of separately.
    delete item;
  }
  // The bar stays empty until generateTitle has run for the first time.
  if (!controller_.menuReady().value()) return;
  const QList<DropDownMenuModel>& menus = controller_.findSelectBookTypeModel().menus;
  for (int i = 0; i < menus.size(); ++i)
    row_->addWidget(new MenuHeader(
                        menus[i], [this, i] { toggle(i); }, this),
                    1);
}

void DropDownMenu::toggle(int menu) {
  const QList<DropDownMenuModel>& menus = controller_.findSelectBookTypeModel().menus;
  if (menu < 0 || menu >= menus.size()) return;
  if (menus[menu].isOpen) {
    // The model stays open until the run back has ended, so a further tap meanwhile just asks for
    // the reverse again.
    animation_->reverse();
    return;
  }
  _showOverlay(menu);
  // Marked open only if a panel was really made. This has to follow _showOverlay, which may first
  // hide another menu's panel and thereby close all menus.
  if (panel_) controller_.setMenuOpen(menu, true);
}

void DropDownMenu::_showOverlay(int menu) {
  if (panel_) _hideOverlay();
  // The panel lies in the sheet layer of the page, over the grid whatever the grid does.
  QWidget* page = parentWidget();
  if (!page || !isVisible() || width() <= 0) return;  // not laid out yet
  // Set after _hideOverlay, which resets it to -1, and before the chips are built, since
  // fillFilterWidget reads it.
  panelMenu_ = menu;
  // A panel on its way out may outlive the menu by a turn of the loop.
  const QPointer<DropDownMenu> self(this);
  auto* panel = new Scrim([self] { return self ? self->animation_->value() : 0.0; },
                          [self] {
                            if (self) self->animation_->reverse();
                          },
                          page);
  platform::PageLayers::place(panel, platform::PageLayer::sheet);
  // Escape closes it as a press on its scrim does.
  new platform::BackHandler(panel, platform::PageLayer::sheet, [this] {
    animation_->reverse();
    return true;
  });
  // Assigned before buildFilterWidget, which looks for the new filter widget through this pointer.
  panel_ = panel;
  filter_ = buildFilterWidget(menu, panel);
  // Back to 0 before the first placing, or the panel would flash up at the height left by an
  // earlier run.
  animation_->setValue(0);
  placePanel();
  panel->show();
  animation_->forward();
}

void DropDownMenu::placePanel() {
  if (!panel_) return;
  QWidget* page = panel_->parentWidget();
  // The lower edge of the bar in the page's coordinates. With the bar at 56 and 40 high this is
  // 96, and in a page 800 high the scrim gets the remaining 704.
  const QPoint top = mapTo(page, QPoint(0, height()));
  panel_->setGeometry(0, top.y(), page->width(), std::max(0, page->height() - top.y()));
  if (filter_) {
    // Without a height that depends on the width, heightForWidth is not positive and the size hint
    // is used.
    const int full = filter_->heightForWidth(panel_->width()) > 0 ? filter_->heightForWidth(panel_->width())
                                                                  : filter_->sizeHint().height();
    // The height grows with the animation: a panel 200 high in full is 100 high at 0.5.
    filter_->setGeometry(0, 0, panel_->width(), int(full * animation_->value()));
  }
  panel_->update();
}

void DropDownMenu::_hideOverlay() {
  if (panel_) {
    panel_->hide();
    // Deleted later, because a press on the panel can still be in progress.
    panel_->deleteLater();
  }
  panel_ = nullptr;
  filter_ = nullptr;
  panelMenu_ = -1;
  // Comes last: its signal can lead back into fillFilterWidget, which must find no panel to fill
  // by then.
  controller_.closeMenus();
}

QWidget* DropDownMenu::buildFilterWidget(int menu, QWidget* parent) {
  const QPointer<DropDownMenu> self(this);
  auto* filter = new FilterPanel(
      [self] {
        if (self) self->placePanel();
      },
      parent);
  filter->setObjectName(QStringLiteral("FilterWidget"));
  filter->setAutoFillBackground(true);
  QPalette pal = filter->palette();
  pal.setColor(QPalette::Window, Qt::white);
  filter->setPalette(pal);
  // fillFilterWidget casts the layout back to this type without a check, so the two must change
  // together.
  new QVBoxLayout(filter);
  Q_UNUSED(menu)
  fillFilterWidget();
  return filter;
}

void DropDownMenu::fillFilterWidget() {
  // During the first fill buildFilterWidget has not returned and filter_ is still null, so the
  // widget is found by its name.
  QWidget* filter =
      filter_ ? filter_.data() : (panel_ ? panel_->findChild<QWidget*>(QStringLiteral("FilterWidget")) : nullptr);
  if (!filter || panelMenu_ < 0) return;
  auto* column = static_cast<QVBoxLayout*>(filter->layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    discard(item->widget());
    // The chips are children of the filter widget, not of their layout, so deleting the layout
    // alone would leave them behind.
    if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        discard(inner->widget());
        delete inner;
      }
    }
    delete item;
  }
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  const QList<DropDownMenuModel>& menus = controller_.findSelectBookTypeModel().menus;
  // The selected tab can have fewer menus than the one the panel was opened for; the panel then
  // stays empty.
  if (panelMenu_ >= menus.size()) return;
  const QList<CategoryModel>& categories = menus[panelMenu_].categories;
  const double windowWidth = window()->width();
  for (int c = 0; c < categories.size(); ++c) {
    const CategoryModel& category = categories[c];
    auto* title = new QLabel(category.title, filter);
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setPixelSize(classify_style::kCategoryTitleFont);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    auto* chips = new WrapLayout(classify_style::kChipSpacing, classify_style::kChipRunSpacing);
    // With a window 390 wide and a budget of 70 this is 5 per row on 2 rows, so 10 chips at most;
    // options past that are left out.
    const int shown = KeyWordRules::visibleCount(windowWidth, category.rowBudget, int(category.options.size()));
    for (int o = 0; o < shown; ++o) {
      // Copied for the click handler, which outlives this loop and must not depend on the model's
      // list, as that can be replaced.
      const Dict option = category.options[o];
      auto* chip = new QPushButton(option.value.value_or(QString()), filter);
      chip->setObjectName(QStringLiteral("FilterChip"));
      chip->setFixedSize(KeyWordRules::kChipWidth, KeyWordRules::kChipHeight);
      // Compared by key, so a preset style is found even if its text differs from the server's.
      const bool chosen = option.equalsByKey(category.selected);
      chip->setProperty("chosen", chosen);
      chip->setStyleSheet(
          chosen ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; }")
                       .arg(classify_style::kAccent.name())
                 : QStringLiteral(
                       "QPushButton { background: white; color: black; border: 1px solid #ddd; border-radius: 4px; }"));
      // The menu this chip was made for, kept by value because panelMenu_ can change.
      const int menu = panelMenu_;
      connect(chip, &QPushButton::clicked, this, [this, menu, c, option] {
        // The choice emits modelsChanged before it returns, which refills the panel and discards
        // the very chip being clicked; discard's delayed deletion is what allows that.
        QCoro::connect(controller_.choose(menu, c, option), this, [] {});
        // The panel stays open and shows the choice.
        controller_.setMenuOpen(menu, true);
      });
      chips->addWidget(chip);
    }
    column->addLayout(chips);
  }
  column->addStretch(0);
  // Shown at once, not on Qt's next turn: a hidden chip takes no room in the column,
  // which would give the panel the height of the titles alone.
  for (QWidget* child : filter->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->show();
  // In the first fill this places the scrim alone, as filter_ is not yet set; _showOverlay places
  // both afterwards.
  if (panel_) placePanel();
}
