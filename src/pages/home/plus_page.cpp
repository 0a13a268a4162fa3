/*
 * Builds a scrolling channel page from slivers: a spacer, an optional banner carousel, then a
 * header and a card grid for each subject that has entries. Loading belongs to the builder; the
 * page hears the load helper's change signal and, one event loop turn later, compares the subjects
 * that should show with shown_. New sections at the end are appended, and a different change
 * rebuilds everything. Rows for a section already on screen reach its grid through grids_, so
 * shown_, grids_ and the scroll view's slivers must change together.
 */
#include "pages/home/plus_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/sticky_sliver_to_box_adapter.h"
#include "common/utils/list/follow_entries.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/utils/tools/rec_sys_exposure_manager.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "pages/home/banner_carousel.h"
#include "pages/home/home_style.h"
#include "pages/home/plus_rank_page.h"
#include "pages/home/vw_channel_builder.h"
#include "platform/navigator.h"
#include "platform/scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The subject's title, and "更多 >" when it has a more page.
class SectionHeader : public QWidget {
 public:
  // The handler is kept only for a subject with a more page, so an empty onMore_ marks a header
  // that ignores clicks.
  SectionHeader(const ClassPageSubject& subject, std::function<void()> onMore, QWidget* parent)
      : QWidget(parent), onMore_(subject.more ? std::move(onMore) : nullptr) {
    setFixedHeight(home_style::kSectionHeader);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("SectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    auto* title = new ElidedLabel(subject.entitys->isEmpty() ? QString() : subject.title, this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    QFont f = title->font();
    f.setPixelSize(home_style::kTitleFont);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    row->addWidget(title, 1);
    if (subject.more && !subject.entitys->isEmpty()) {
      auto* more = new QLabel(QStringLiteral("更多"), this);
      more->setObjectName(QStringLiteral("SectionMore"));
      QFont m = more->font();
      m.setPixelSize(home_style::kMoreFont);
      m.setWeight(QFont::DemiBold);
      more->setFont(m);
      auto* chevron = new QLabel(QStringLiteral("chevron_right"), this);
      // The text is a ligature name that the Material icon font draws as one arrow; another font
      // would show the word.
      chevron->setFont(MaterialIcon::font(18));
      row->addWidget(more);
      row->addWidget(chevron);
      setCursor(Qt::PointingHandCursor);
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (onMore_ && rect().contains(e->position().toPoint())) onMore_();
  }

 private:
  std::function<void()> onMore_;
};

}  // namespace

// The builder must not be null here, but it may die before the page, so later methods test the
// weak pointer. The channel code is copied because the destructor still needs it then.
PlusPage::PlusPage(GeneralBuilder* builder, QWidget* parent)
    : QWidget(parent), builder_(builder), channelCode_(builder->channel().channelCode.value_or(QString())) {
  RecSysExposureManager::instance();  // the first general channel page makes it
  scroll_ = new platform::ScrollView;
  scroll_->setPhysics(platform::Scrollable::Physics::bouncing);
  scroll_->setAlwaysScrollable(true);  // a channel of its banner alone can be pulled down too
  indicator_ = new RefreshIndicator(
      [this]() -> QCoro::Task<> {
        // The page may be destroyed while the load is suspended, so it is tested again before its
        // slides are touched.
        QPointer<PlusPage> self(this);
        QPointer<GeneralBuilder> b = builder_;
        if (b) co_await b->loadList();
        if (self) self->resetSlides();
      },
      this);
  indicator_->setChild(scroll_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(indicator_);
  connect(builder_->loadListHelper(), &LoadListHelper::changed, this, [this] {
    // Sections that appear or go: once for all the subjects that changed together.
    if (rebuildScheduled_) return;
    // Stays set until updateSections or rebuild clears it, so several signals in one turn queue a
    // single pass.
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] { updateSections(); });
  });
  // Subjects that are still empty are followed too, because their grid is looked up only when
  // entries change.
  for (int i = 0; i < int(builder_->loadListHelper()->subjects().size()); ++i) followEntries(i);
  // The entries' load tags call back into the builder: without it, nothing of them is built again.
  connect(builder_, &QObject::destroyed, this, [this] {
    grids_.clear();
    shown_.clear();
    scroll_->setSlivers({});
  });
  // Sections the builder already holds show at once; initData then loads only if no load has
  // started.
  rebuild();
  QPointer<PlusPage> self(this);
  QCoro::connect(builder_->initData(), this, [self] {
    if (self) self->resetSlides();
  });
}

BannerCarousel* PlusPage::carousel() const { return carousel_; }

PlusPage::~PlusPage() { RecSysExposureManager::instance().cleanUpPageByPageId(channelCode_); }

// The value is also remembered, because makeSection pins the sticky headers made later with it.
void PlusPage::setStickyTop(double top) {
  if (stickyTop_ == top) return;
  stickyTop_ = top;
  for (const auto& sliver : scroll_->slivers()) {
    if (auto* sticky = dynamic_cast<StickySliverToBoxAdapter*>(sliver.get())) sticky->setPin(top);
  }
}

// The carousel's page and the builder's current picture are separate states, so both return to the
// first slide. Either side may be missing: a channel without slides has no carousel.
void PlusPage::resetSlides() {
  if (carousel_) carousel_->jumpToPage(0);
  if (builder_) builder_->bannerBuilder()->resetLimit();
}

void PlusPage::rebuild() {
  rebuildScheduled_ = false;
  if (!builder_) return;
  // Both are emptied first because makeSection fills them again; leftovers would point at grids of
  // the replaced slivers.
  grids_.clear();
  shown_.clear();
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  auto* spacer = new QWidget;
  spacer->setFixedHeight(home_style::kChannelTop);
  slivers.push_back(std::make_unique<platform::BoxSliver>(spacer));
  BannerBuilder* banner = builder_->bannerBuilder();
  if (banner->kind() != BannerBuilder::Kind::none && !banner->items().isEmpty()) {
    const QSize screen = window() ? window()->size() : QSize(375, 812);
    carousel_ = new BannerCarousel(banner, screen);
    slivers.push_back(std::make_unique<platform::BoxSliver>(carousel_));
  }
  std::vector<ClassPageSubject>& subjects = builder_->loadListHelper()->subjects();
  for (int i = 0; i < int(subjects.size()); ++i) {
    // Empty subjects are skipped but keep their index: with only subjects 0 and 2 filled, shown_
    // becomes {0, 2}.
    if (!subjects[std::size_t(i)].entitys->isEmpty()) makeSection(i, slivers);
  }
  scroll_->setSlivers(std::move(slivers));
}

void PlusPage::updateSections() {
  rebuildScheduled_ = false;
  if (!builder_) return;
  std::vector<int> wanted;
  std::vector<ClassPageSubject>& subjects = builder_->loadListHelper()->subjects();
  for (int i = 0; i < int(subjects.size()); ++i)
    if (!subjects[std::size_t(i)].entitys->isEmpty()) wanted.push_back(i);
  // With the same sections in the same order, at most rows changed, and followEntries handles
  // those.
  if (wanted == shown_) return;
  // Subjects fill one after another, so a new section is nearly always the next one at
  // the end: it is added below the others. Anything else (a pull-down, a section left
  // empty) builds the sections again.
  if (wanted.size() > shown_.size() && std::equal(shown_.begin(), shown_.end(), wanted.begin())) {
    for (std::size_t n = shown_.size(); n < wanted.size(); ++n) {
      std::vector<std::unique_ptr<platform::Sliver>> added;
      makeSection(wanted[n], added);
      for (auto& sliver : added) scroll_->addSliver(std::move(sliver));
    }
    return;
  }
  rebuild();
}

// Appends the header and the padded grid to out and records both index and grid. The caller must
// pass the slivers on to the scroll view and go through the indexes in ascending order, or shown_
// no longer compares with wanted.
void PlusPage::makeSection(int index, std::vector<std::unique_ptr<platform::Sliver>>& out) {
  ClassPageSubject& subject = builder_->loadListHelper()->subjects()[std::size_t(index)];
  const double screen = window() ? window()->width() : 375;
  // Copied by value, because the click handler runs long after this call and must not refer into
  // the helper's vector.
  const Subject source{.callParam = subject.callParam,
                       .callName = subject.callName,
                       .httpMethod = subject.httpMethod,
                       .title = subject.title,
                       .clientCacheType = subject.clientCacheType};
  auto* header = new SectionHeader(
      subject,
      [this, source] {
        if (auto* nav = platform::Navigator::of(this)) {
          nav->push(platform::RoutePage{
              QString(),
              [source](const platform::Route&) -> QWidget* {
                return new MoreWidget(source.title.value_or(QString()), source.callParam.value_or(QString()),
                                      source.callName.value_or(QString()), source.httpMethod.value_or(QString()),
                                      source.clientCacheType.value_or(0));
              },
              nullptr});
        }
      },
      nullptr);
  // The grid's callbacks share ownership of the entries, so these live as long as the grid can ask
  // for them.
  std::shared_ptr<BodyEntitys> entitys = subject.entitys;
  auto delegate =
      std::make_shared<CustomSliverGridDelegate>(screen, BookCardGrid::kSpacing, BookCardGrid::kSpacing,
                                                 home_style::kAspectRatio, BookCardGrid::kReferenceTileWidth);
  auto grid = std::make_unique<platform::GridSliver>(
      entitys->length(),
      [entitys, screen](int row, QWidget* parent) -> QWidget* { return entitys->builder(parent, row, screen); },
      std::move(delegate));
  // The load tag ends the grid under its cards, not in a card's place.
  grid->setFooter([entitys](int index) { return dynamic_cast<const LoadTagBuilder*>(entitys->get(index)) != nullptr; });
  // Taken before the move below, which hands over ownership but leaves the grid at the same
  // address.
  platform::GridSliver* rows = grid.get();
  // At a window width of 375 the side padding is exactly kGridPadding; at 750 it is twice that.
  const double side = home_style::kGridPadding * screen / 375.0;
  auto section = std::make_unique<platform::PaddingSliver>(std::move(grid), QMarginsF(side, 0, side, 10));
  if (subject.sticky) {
    // Pinned while its own grid scrolls; the grid's end takes it away.
    auto sticky = std::make_unique<StickySliverToBoxAdapter>(header);
    if (stickyTop_) sticky->setPin(*stickyTop_);
    // The sticky header needs the section's address, so this must precede the section's move into
    // out.
    sticky->setSection(section.get());
    out.push_back(std::move(sticky));
  } else {
    out.push_back(std::make_unique<platform::BoxSliver>(header));
  }
  out.push_back(std::move(section));
  grids_[index] = rows;
  shown_.push_back(index);
}

void PlusPage::followEntries(int index) {
  // A further page of a shown subject goes into its grid as rows; the cards already
  // there stay as they are.
  std::shared_ptr<BodyEntitys> entitys = builder_->loadListHelper()->subjects()[std::size_t(index)].entitys;
  // The grid is looked up on each call instead of being captured, since the entries are followed
  // once, in the constructor, while rebuild replaces the grids. Null means the subject has no
  // section yet.
  const auto grid = [this, index]() -> platform::LazySliver* {
    const auto it = grids_.find(index);
    return it == grids_.end() ? nullptr : it->second;
  };
  ::followEntries(entitys.get(), this, grid);
}

// The title goes to the app bar alone; the paging grid gets just the request fields and, with its
// stretch of 1, the remaining height.
MoreWidget::MoreWidget(QString title, QString callParam, QString callName, QString httpMethod, qint64 clientCacheType,
                       QWidget* parent)
    : QWidget(parent) {
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new BackAppBar(title, this));
  column->addWidget(new PlusPageWidget(Subject{.callParam = callParam,
                                               .callName = callName,
                                               .httpMethod = httpMethod,
                                               .clientCacheType = clientCacheType},
                                       this),
                    1);
}
