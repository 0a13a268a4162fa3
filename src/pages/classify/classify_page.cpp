/*
 * Lays out the book-type tabs, the comics filter bar and the card grid, and ties them to one
 * controller. A tap on a tab calls selectTab; model changes come back through modelsChanged to
 * applyModels, which restyles the tabs and shows the filter bar for comics alone. The
 * constructor's order matters: onInit makes the pager that the grid is built on, and the signal is
 * connected before loadData starts.
 */
#include "pages/classify/classify_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/material_icon.h"
#include "data/entities/book_type.h"
#include "pages/classify/classify_controller.h"
#include "pages/classify/classify_style.h"
#include "pages/classify/drop_down_menu.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// A book type's tab: the release of a press on it chooses the type.
class TabLabel : public QLabel {
 public:
  TabLabel(const QString& text, std::function<void()> onRelease, QWidget* parent)
      : QLabel(text, parent), onRelease_(std::move(onRelease)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Accepted, so that the release does not pass on to the top bar.
    event->accept();
    onRelease_();
  }

 private:
  std::function<void()> onRelease_;
};

}  // namespace

ClassifyPage::ClassifyPage(ClassifyController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  // As a child the controller is deleted after the destructor's body has run, and that body still
  // uses it.
  controller_->setParent(this);
  controller_->onInit();
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* top = new QWidget(this);
  top->setFixedHeight(classify_style::kTopBarHeight);
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(4, 0, 4, 0);
  auto* back = new QToolButton(top);
  MaterialIcon::applyTo(back, QStringLiteral("arrow_back"));
  connect(back, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  platform::PageKeys::backArrow(back);
  row->addWidget(back);
  for (const BookTypeModel& tab : controller_->bookTypeModels()) {
    // The label's position before it is appended, which equals the tab's position in the
    // controller's list.
    const int index = int(tabs_.size());
    auto* label = new TabLabel(
        tab.name, [this, index] { QCoro::connect(controller_->selectTab(index), this, [] {}); }, top);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    tabs_ << label;
    row->addWidget(label, 1);
  }
  // Balances the back arrow at the other end, so that the tabs sit in the middle.
  row->addSpacing(MaterialIcon::kButtonSize);
  column->addWidget(top);

  menu_ = new DropDownMenu(*controller_, this);
  column->addWidget(menu_);

  grid_ = new NewPullOrdinaryRefreshWidget(
      controller_->pullRefresherOrdinaryController(),
      BookCardGrid::builder(controller_->pullRefresherOrdinaryController()->items(), classify_style::kAspectRatio),
      true, false, this);
  column->addWidget(grid_, 1);

  connect(controller_, &ClassifyController::modelsChanged, this, &ClassifyPage::applyModels);
  // Called once by hand, as no signal has come yet. No tab is selected at this point, so the first
  // one, comics, decides that the filter bar shows.
  applyModels();
  // A constructor cannot await; connecting an empty callback lets the load run on by itself.
  QCoro::connect(controller_->loadData(), this, [] {});
}

ClassifyPage::~ClassifyPage() {
  // Nothing listens while the page goes: the panel is taken away without rebuilding views.
  controller_->disconnect();
  // This calls closeMenus, which emits modelsChanged; the disconnect above keeps that from
  // reaching applyModels and the menu.
  menu_->_hideOverlay();
}

void ClassifyPage::hideEvent(QHideEvent* event) {
  // The panel lives in the window: it must not stay over a page pushed on top.
  if (menu_->panel()) menu_->_hideOverlay();
  QWidget::hideEvent(event);
}

void ClassifyPage::applyModels() {
  const QList<BookTypeModel>& models = controller_->bookTypeModels();
  for (int i = 0; i < tabs_.size() && i < models.size(); ++i) {
    QFont f = tabs_[i]->font();
    f.setPixelSize(models[i].selected ? classify_style::kCurrentTabFont : classify_style::kTabFont);
    f.setBold(models[i].selected);
    tabs_[i]->setFont(f);
  }
  const bool comics = controller_->findSelectBookTypeModel().bookType == BookType::comic;
  // The panel is cleared before the signal from closeMenus leads back into applyModels, so the
  // nested call finds none and the recursion ends there.
  if (!comics && menu_->panel()) menu_->_hideOverlay();
  menu_->setVisible(comics);
}
