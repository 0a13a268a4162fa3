#include "pages/home/plus_rank_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/widgets/book_card_grid.h"
#include "data/repositories/home_repository.h"
#include "pages/home/home_style.h"
#include "pages/home/vw_channel_builder.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QCoro::Task<std::optional<QList<ClassPage>>> gridPage(Subject subject, int pageNum) {
  // A subject without its endpoint, parameters, method or cache policy fails before sending.
  if (!subject.callName || !subject.callParam || !subject.httpMethod || !subject.clientCacheType) {
    throw std::invalid_argument("a rank subject without its request");
  }
  const ClassPageResponse page =
      co_await HomeRepository::request(pageNum, *subject.callName, *subject.callParam, *subject.clientCacheType,
                                       *subject.httpMethod, PlusPageWidget::kPageSize);
  QList<ClassPage> cards = page.list;
  co_return cards;
}
}  // namespace

PlusPageWidget::PlusPageWidget(Subject subject, QWidget* parent) : QWidget(parent), subject_(std::move(subject)) {
  // The "更多" pages and the rank grids send what the subject names; a "更多" page
  // made from a section fills the method and cache policy it was given.
  if (!subject_.httpMethod) subject_.httpMethod = QString();
  if (!subject_.clientCacheType) subject_.clientCacheType = 0;
  controller_ = new NewPullListController<ClassPage>([s = subject_](int page) { return gridPage(s, page); }, this);
  list_ = new NewPullOrdinaryRefreshWidget(
      controller_, BookCardGrid::builder(controller_->items(), home_style::kAspectRatio), true, true, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_);
}

PlusRankPage::PlusRankPage(PlusRankBuilder* builder, QWidget* parent)
    : QWidget(parent), builder_(builder), segments_(new QButtonGroup(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, home_style::kTopSpacer, 0, 0);
  column->setSpacing(6);
  segmentRow_ = new QWidget(this);
  new QHBoxLayout(segmentRow_);
  segmentRow_->layout()->setContentsMargins(10, 0, 10, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(segmentRow_);
  column->addWidget(pages_, 1);
  segments_->setExclusive(true);
  connect(segments_, &QButtonGroup::idClicked, this, &PlusRankPage::onValueChanged);
  connect(builder_, &PlusRankBuilder::segmentsChanged, this, &PlusRankPage::rebuild);
  QCoro::connect(builder_->initData(), this, [] {});
  rebuild();
}

int PlusRankPage::currentSegment() const { return pages_->currentIndex(); }

QWidget* PlusRankPage::currentGrid() const { return pages_->currentWidget(); }

void PlusRankPage::onValueChanged(int index) {
  if (pages_->count() == 0) return;
  index = ((index % pages_->count()) + pages_->count()) % pages_->count();
  pages_->setCurrentIndex(index);
  if (QAbstractButton* b = segments_->button(index)) b->setChecked(true);
}

void PlusRankPage::rebuild() {
  if (!builder_) return;
  const QMap<int, QString>& titles = builder_->titles();
  // Grids and segments already made stay; the new ones are added.
  for (auto it = titles.begin(); it != titles.end(); ++it) {
    if (segments_->button(it.key())) continue;
    auto* button = new QPushButton(it.value(), segmentRow_);
    button->setCheckable(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 14px; padding: 4px 10px; background: #EEEEEE; }"
                       "QPushButton:checked { background: #5C78FF; color: white; }"));
    segments_->addButton(button, it.key());
    segmentRow_->layout()->addWidget(button);
    pages_->addWidget(new PlusPageWidget(builder_->pages().value(it.key()), pages_));
  }
  if (!titles.isEmpty() && !segments_->checkedButton()) onValueChanged(0);
  segmentRow_->setVisible(!titles.isEmpty());
}
