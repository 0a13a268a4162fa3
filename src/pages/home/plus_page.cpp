#include "pages/home/plus_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/sticky_sliver_to_box_adapter.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/utils/tools/rec_sys_exposure_manager.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "pages/home/home_style.h"
#include "pages/home/plus_rank_page.h"
#include "pages/home/vw_channel_builder.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One slide's picture: filling its box (full width, with the note at the lower right)
// or stretched (cover-shaped).
class SlideFace : public QWidget {
 public:
  SlideFace(Movies slide, bool ordinary) : slide_(std::move(slide)), ordinary_(ordinary) {
    if (auto cached = NetworkImageLoader::instance().cached(slide_.picUrl)) {
      image_ = *cached;
    } else {
      QCoro::connect(NetworkImageLoader::instance().load(slide_.picUrl), this, [this](const std::optional<QImage>& i) {
        if (i) {
          image_ = *i;
          update();
        }
      });
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    if (!image_.isNull()) {
      if (ordinary_) {
        paintCover(p, QRectF(rect()), image_);
      } else {
        p.drawImage(QRectF(rect()), image_);
      }
    }
    if (ordinary_ && !slide_.note.isEmpty()) {
      QFont f = font();
      f.setPixelSize(12);
      p.setFont(f);
      const int w = QFontMetrics(f).horizontalAdvance(slide_.note) + 16;
      const QRect tag(width() - w, height() - home_style::kNoteHeight, w, home_style::kNoteHeight);
      QPainterPath path;
      path.addRoundedRect(QRectF(tag).adjusted(0, 0, 12, 12), 12, 12);
      p.setRenderHint(QPainter::Antialiasing);
      p.setClipRect(tag);
      p.fillPath(path, QColor(0, 0, 0, 110));
      p.setPen(Qt::white);
      p.drawText(tag, Qt::AlignCenter, slide_.note);
    }
  }

 private:
  Movies slide_;
  bool ordinary_;
  QImage image_;
};

// The endless carousel: the next slide every 4 s; each change tells the banner builder.
class BannerCarousel : public QWidget {
 public:
  BannerCarousel(BannerBuilder* banner, QWidget* parent) : QWidget(parent), banner_(banner) {
    const bool ordinary = banner->kind() == BannerBuilder::Kind::ordinary;
    const QSize screen = parent && parent->window() ? parent->window()->size() : QSize(375, 812);
    const QSizeF slide = ordinary ? QSizeF(screen.width(), home_style::kOrdinaryBannerHeight)
                                  : BannerBuilder::fractionSlideSize(QSizeF(screen));
    setFixedHeight(int(slide.height()) + (ordinary ? 0 : 10));
    stack_ = new QStackedWidget(this);
    for (const Movies& movie : banner->items()) {
      OpenContainerWrapper::Card card{.bookId = movie.bookId,
                                      .cover = movie.picUrl,
                                      .radius = ordinary ? 4.0 : 20.0,
                                      .closedBuilder = [movie, ordinary] { return new SlideFace(movie, ordinary); }};
      stack_->addWidget(new OpenContainerWrapper(std::move(card)));
    }
    slideSize_ = slide.toSize();
    timer_.setInterval(platform::Clock::timerMs(home_style::kBannerTurnMs));
    connect(&timer_, &QTimer::timeout, this, [this] { setCurrent((stack_->currentIndex() + 1) % stack_->count()); });
    if (stack_->count() > 1) timer_.start();
  }
  void setCurrent(int index) {
    if (stack_->count() == 0) return;
    stack_->setCurrentIndex(index);
    if (banner_) banner_->setCurrent(index);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int w = std::min(width(), slideSize_.width());
    stack_->setGeometry((width() - w) / 2, 0, w, slideSize_.height());
  }

 private:
  QPointer<BannerBuilder> banner_;
  QStackedWidget* stack_;
  QSize slideSize_;
  QTimer timer_;
};

// The subject's title, and "更多 >" when it has a more page.
class SectionHeader : public QWidget {
 public:
  SectionHeader(const ClassPageSubject& subject, std::function<void()> onMore, QWidget* parent)
      : QWidget(parent), onMore_(subject.more ? std::move(onMore) : nullptr) {
    setFixedHeight(home_style::kSectionHeader);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("SectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    auto* title = new QLabel(subject.entitys->isEmpty() ? QString() : subject.title, this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    title->setTextFormat(Qt::PlainText);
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

PlusPage::PlusPage(GeneralBuilder* builder, QWidget* parent)
    : QWidget(parent), builder_(builder), channelCode_(builder->channel().channelCode.value_or(QString())) {
  RecSysExposureManager::instance();  // the first general channel page makes it
  scroll_ = new platform::ScrollView;
  scroll_->setPhysics(platform::Scrollable::Physics::bouncing);
  indicator_ = new RefreshIndicator(
      [this]() -> QCoro::Task<> {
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
    // Several subjects change at once: one rebuild for all of them.
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
  });
  rebuild();
  QPointer<PlusPage> self(this);
  QCoro::connect(builder_->initData(), this, [self] {
    if (self) self->resetSlides();
  });
}

PlusPage::~PlusPage() { RecSysExposureManager::instance().cleanUpPageByPageId(channelCode_); }

void PlusPage::resetSlides() {
  if (builder_) builder_->bannerBuilder()->resetLimit();
}

void PlusPage::rebuild() {
  rebuildScheduled_ = false;
  if (!builder_) return;
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  auto* spacer = new QWidget;
  spacer->setFixedHeight(home_style::kChannelTop);
  slivers.push_back(std::make_unique<platform::BoxSliver>(spacer));
  BannerBuilder* banner = builder_->bannerBuilder();
  if (banner->kind() != BannerBuilder::Kind::none && !banner->items().isEmpty()) {
    slivers.push_back(std::make_unique<platform::BoxSliver>(new BannerCarousel(banner, this)));
  }
  const double screen = window() ? window()->width() : 375;
  for (ClassPageSubject& subject : builder_->loadListHelper()->subjects()) {
    if (subject.entitys->isEmpty()) continue;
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
    if (subject.sticky) {
      slivers.push_back(std::make_unique<StickySliverToBoxAdapter>(header));
    } else {
      slivers.push_back(std::make_unique<platform::BoxSliver>(header));
    }
    std::shared_ptr<BodyEntitys> entitys = subject.entitys;
    auto delegate =
        std::make_shared<CustomSliverGridDelegate>(screen, BookCardGrid::kSpacing, BookCardGrid::kSpacing,
                                                   home_style::kAspectRatio, BookCardGrid::kReferenceTileWidth);
    auto grid = std::make_unique<platform::GridSliver>(
        entitys->length(),
        [entitys, screen](int index, QWidget* parent) -> QWidget* { return entitys->builder(parent, index, screen); },
        std::move(delegate));
    const double side = home_style::kGridPadding * screen / 375.0;
    slivers.push_back(std::make_unique<platform::PaddingSliver>(std::move(grid), QMarginsF(side, 0, side, 10)));
  }
  scroll_->setSlivers(std::move(slivers));
}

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
