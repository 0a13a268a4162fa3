#include "pages/details/details_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/routers/app_pages.h"
#include "common/services/book_info_state.h"
#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/expandable_text.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_picture.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/poster.h"
#include "common/widgets/scroll_out_of_bounds_listener.h"
#include "common/widgets/tap_label.h"
#include "common/widgets/two_list.h"
#include "common/widgets/wrap_layout.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/details/details_bottom.h"
#include "pages/details/details_controller.h"
#include "pages/details/details_style.h"
#include "platform/navigator.h"
#include "platform/scroll_view.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The cover filling its box: from the network for an address (decoded for the box),
// else from a local file.
class CoverBox : public QWidget {
 public:
  CoverBox(QString cover, int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (TwoList::isNetworkCover(cover)) {
      picture_ = std::make_unique<NetworkPicture>(this, cover, [this](bool ok) {
        if (!ok) return;
        image_ = picture_->image();
        update();
      });
    } else if (!cover.isEmpty()) {
      image_.load(cover);
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (picture_) picture_->fit(size());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    if (!image_.isNull()) paintCover(p, QRectF(rect()), image_);
  }

 private:
  std::unique_ptr<NetworkPicture> picture_;
  QImage image_;
};

QLabel* plain(const QString& text, int pixelSize, bool bold, QWidget* parent, const QString& name = QString()) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  label->setFont(f);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
  return line;
}

QPushButton* makeShelfButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(MaterialIcon::icon(QStringLiteral("favorite_border"), QColor(0x33, 0x33, 0x33), 18));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

DetailsPage::DetailsPage(const QString& bookId, const QString& cover, QWidget* parent)
    : QWidget(parent),
      controller_(new DetailsController(bookId, cover, this)),
      chapterList_(new ChapterTitleListControllor(this)),
      sheetController_(new SlidingSheetController(this)) {
  using namespace details_style;
  setAutoFillBackground(true);

  scroll_ = new platform::ScrollView;
  scroll_->setPhysics(platform::Scrollable::Physics::bouncing);
  listener_ = new ScrollOutOfBoundsListener(
      scroll_, kPullTrigger, kExpandedHeader, [this](double progress) { controller_->barOpacity().set(progress); },
      [this] { controller_->readCurrent(); },
      [this](bool expanded) {
        collapsed_ = expanded;
        applyCollapsed();
      },
      this);
  header_ = new CoverBox(cover, kExpandedHeader, nullptr);
  body_ = new QWidget;
  body_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  slivers.push_back(std::make_unique<platform::BoxSliver>(header_));
  slivers.push_back(std::make_unique<platform::BoxSliver>(body_));
  scroll_->setSlivers(std::move(slivers));

  // The bar over the header: back arrow; the title and the shelf once collapsed.
  topBar_ = new QWidget(this);
  topBar_->setFixedHeight(kCollapsedHeader);
  auto* bar = new QHBoxLayout(topBar_);
  bar->setContentsMargins(4, 0, 4, 0);
  auto* back = new QToolButton(topBar_);
  MaterialIcon::applyTo(back, QStringLiteral("arrow_back"));
  connect(back, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  barTitle_ = plain(QString(), 18, true, topBar_);
  barTitle_->setFixedWidth(200);
  download_ = new QToolButton(topBar_);
  MaterialIcon::applyTo(download_, QStringLiteral("download"));
  connect(download_, &QToolButton::clicked, this, [this] {
    QPointer<DetailsPage> self(this);
    QCoro::connect(DetailsService::to().refreshBook(controller_->bookId()), this, [self](const auto&) {
      if (!self || !self->controller_->state()) return;
      if (auto* nav = platform::Navigator::of(self))
        nav->pushNamed(QString(AppRoutes::download),
                       {{QStringLiteral("book"), QVariant::fromValue(self->controller_->state()->book())}});
    });
  });
  share_ = new QToolButton(topBar_);
  MaterialIcon::applyTo(share_, QStringLiteral("share"));
  connect(share_, &QToolButton::clicked, this, [this] {
    const BookDetailResponse& book = controller_->state()->book();
    Poster::pop(controller_->bookId(), controller_->cover(), book.desc.value_or(QString()),
                book.title.value_or(QString()));
  });
  barShelf_ = makeShelfButton(topBar_);
  connect(barShelf_, &QPushButton::clicked, this, [this] { QCoro::connect(controller_->collection(), this, [] {}); });
  bar->addWidget(back);
  bar->addStretch(1);
  bar->addWidget(barTitle_);
  bar->addStretch(1);
  bar->addWidget(download_);
  bar->addWidget(share_);
  bar->addWidget(barShelf_);
  auto* barFade = new QGraphicsOpacityEffect(topBar_);
  topBar_->setGraphicsEffect(barFade);
  controller_->barOpacity().bind(this, [barFade](double opacity) { barFade->setOpacity(opacity); });

  connect(controller_, &DetailsController::stateChanged, this, &DetailsPage::applyState);
  connect(controller_, &DetailsController::commentsChanged, this, &DetailsPage::rebuildComments);
  applyCollapsed();
  controller_->start();
  QCoro::connect(controller_->loadComments(), this, [] {});
}

DetailsPage::~DetailsPage() = default;

QPushButton* DetailsPage::shelfButton() const { return collapsed_ ? barShelf_ : titleShelf_; }

void DetailsPage::resizeEvent(QResizeEvent*) {
  const int bottom = bottom_ ? details_style::kBarHeight : 0;
  listener_->setGeometry(0, 0, width(), height() - bottom);
  topBar_->setGeometry(0, 0, width(), details_style::kCollapsedHeader);
  topBar_->raise();
  if (bottom_) bottom_->setGeometry(0, height() - bottom, width(), bottom);
  if (sheet_) sheet_->setGeometry(rect());
}

void DetailsPage::showEvent(QShowEvent* event) {
  // Back from another page of the same book, which may have put a new state in the cache.
  controller_->adoptCachedState();
  QWidget::showEvent(event);
}

void DetailsPage::applyState() {
  const std::shared_ptr<BookInfoState>& state = controller_->state();
  if (!state) return;
  const BookDetailResponse& book = state->book();
  barTitle_->setText(book.title.value_or(QString()));
  connect(state.get(), &BookInfoState::collectedChanged, this, &DetailsPage::applyShelf, Qt::UniqueConnection);

  if (bottom_) bottom_->deleteLater();
  bottom_ = new DetailsBottom(sheetController_, chapterList_, &controller_->barOpacity(), state, this);
  bottom_->show();

  if (!sheet_) {
    sheet_ = new SlidingSheet(
        sheetController_,
        [this](platform::ScrollController* scrollController, QWidget* parent) -> QWidget* {
          const BookDetailResponse& book = controller_->state()->book();
          return new ChapterInfoWidget(
              scrollController, sheetController_, chapterList_, book.chapterInfos, book.bookId.value_or(QString()),
              [this](int index) {
                QCoro::connect(sheetController_->close(), this, [] {});
                controller_->readChapter(index);
              },
              parent);
        },
        height() * details_style::kSheetHeightFraction, this);
  }
  rebuildBody();
  resizeEvent(nullptr);
  sheet_->raise();
}

void DetailsPage::rebuildBody() {
  const std::shared_ptr<BookInfoState>& state = controller_->state();
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  const bool newBook = shownBookId_ != controller_->bookId();
  // The recommendations are asked again only for another book.
  if (recommendBox_ && !newBook) column->removeWidget(recommendBox_);
  clearLayout(column);
  commentsBox_ = nullptr;
  titleRow_ = buildTitleRow(body_);
  column->addWidget(titleRow_);
  column->addWidget(buildFeature(body_));
  column->addWidget(divider(body_));
  if (!controller_->isLocal()) {
    commentsBox_ = new QWidget(body_);
    new QVBoxLayout(commentsBox_);
    column->addWidget(commentsBox_);
    column->addWidget(divider(body_));
    rebuildComments();
  }
  const QString type = state->book().bookType.value_or(QString());
  if (type == QLatin1String("2") || type == QLatin1String("3") || type == QLatin1String("4")) {
    auto* listen = new QPushButton(MaterialIcon::icon(QStringLiteral("headphones"), QColor(0x33, 0x33, 0x33), 18),
                                   Translation::tr(type == QLatin1String("2") ? QStringLiteral("aiListeningToBooks")
                                                                              : QStringLiteral("listeningToBooks")),
                                   body_);
    listen->setObjectName(QStringLiteral("ListenButton"));
    connect(listen, &QPushButton::clicked, this, [this] { controller_->readCurrent(true); });
    column->addWidget(listen);
  }
  if (newBook || !recommendBox_) recommendBox_ = buildRecommendations(body_);
  column->addWidget(recommendBox_);
  shownBookId_ = controller_->bookId();
  applyShelf();
  applyCollapsed();
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildTitleRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 10, 10, 10);
  QLabel* title = plain(controller_->state()->book().title.value_or(QString()), details_style::kTitleFont, true, row,
                        QStringLiteral("Title"));
  title->setWordWrap(true);
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
  titleShelf_ = makeShelfButton(row);
  connect(titleShelf_, &QPushButton::clicked, this, [this] { QCoro::connect(controller_->collection(), this, [] {}); });
  layout->addWidget(title, 7);
  layout->addWidget(titleShelf_, 4, Qt::AlignRight);
  return row;
}

QWidget* DetailsPage::buildFeature(QWidget* parent) {
  const BookDetailResponse& book = controller_->state()->book();
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(10, 0, 10, 10);
  column->setSpacing(10);
  if (!book.styles2.isEmpty()) {
    auto* tags = new WrapLayout(6, 6);
    for (int i = 0; i < book.styles2.size() && i < details_style::kMaxStyleTags; ++i) {
      const StyleType style = book.styles2[i];
      auto* tag = new TapLabel(
          style.styleName.value_or(QString()),
          [this, style] {
            if (auto* nav = platform::Navigator::of(this))
              nav->pushReplacementNamed(QString(AppRoutes::classify), DetailsController::styleArguments(style));
          },
          block);
      tag->setObjectName(QStringLiteral("StyleTag"));
      tag->setFixedHeight(details_style::kStyleTagHeight);
      tag->setStyleSheet(QStringLiteral("border: 1px solid #CCCCCC; border-radius: 3px; padding: 0 6px;"));
      tags->addWidget(tag);
    }
    column->addLayout(tags);
  }
  auto* status = new QHBoxLayout;
  const QString statusText = DetailsController::statusText(book.bookStatus);
  if (!statusText.isEmpty()) {
    status->addWidget(plain(statusText, 13, false, block, QStringLiteral("StatusText")));
    status->addWidget(plain(QStringLiteral("|"), 13, false, block));
  }
  status->addWidget(plain(Translation::tr(QStringLiteral("summaryChapter"), book.chapterInfos.size()), 13, false, block,
                          QStringLiteral("ChapterCount")));
  status->addStretch(4);
  QLabel* author = plain(Translation::tr(QStringLiteral("author")) + book.author.value_or(QString()), 13, false, block,
                         QStringLiteral("Author"));
  status->addWidget(author, 6);
  column->addLayout(status);
  if (!book.desc.value_or(QString()).isEmpty()) {
    column->addWidget(plain(Translation::tr(QStringLiteral("desc")), 13, true, block));
    QFont f = block->font();
    f.setPixelSize(13);
    auto* desc = new ExpandableText(*book.desc, 2, f, block);
    desc->setObjectName(QStringLiteral("Description"));
    column->addWidget(desc);
  }
  return block;
}

void DetailsPage::rebuildComments() {
  if (!commentsBox_) return;
  auto* column = static_cast<QVBoxLayout*>(commentsBox_->layout());
  clearLayout(column);
  column->setContentsMargins(10, 10, 10, 10);
  const CommentsResponse& comments = controller_->comments();
  const qint64 total = comments.total.value_or(0);
  const auto open = [this] { QCoro::connect(controller_->openComments(), this, [] {}); };
  auto* heading = new TapLabel(QString(), open, commentsBox_);
  heading->setObjectName(QStringLiteral("CommentHeading"));
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->addWidget(plain(Translation::tr(QStringLiteral("comment")), details_style::kHeadingFont, true, heading));
  headingRow->addWidget(
      plain(Translation::tr(QStringLiteral("inTotal"), total), 13, false, heading, QStringLiteral("CommentTotal")));
  headingRow->addStretch(1);
  auto* icon = new QLabel(QStringLiteral("comment"), heading);
  icon->setFont(MaterialIcon::font(20));
  headingRow->addWidget(icon);
  column->addWidget(heading);
  QPointer<DetailsController> c(controller_);
  for (int i = 0; i < comments.list.size(); ++i) {
    const QvCommentVO& comment = comments.list[i];
    if (i > 0) column->addWidget(divider(commentsBox_));
    const qint64 id = comment.commentId.value_or(0);
    // No reply button here; a tap on the text opens the comments.
    auto* row = new RepliseMessageWidget(
        comment, nullptr,
        [this, c, id] {
          if (c) QCoro::connect(c->evaluate(id, CommentService::kLike), this, [] {});
        },
        [this, c, id] {
          if (c) QCoro::connect(c->evaluate(id, CommentService::kBoredom), this, [] {});
        },
        open,
        [this, c, comment] {
          if (c) QCoro::connect(c->removeComment(comment), this, [](bool) {});
        },
        false, commentsBox_);
    row->setMargins(QMargins(0, 8, 0, 8));  // in line with the heading
    column->addWidget(row);
  }
  if (total > details_style::kCommentPreview) {
    auto* more = new TapLabel(Translation::tr(QStringLiteral("loadMore")), open, commentsBox_);
    more->setObjectName(QStringLiteral("CommentMore"));
    more->setStyleSheet(QStringLiteral("color: #2196F3;"));
    column->addWidget(more);
  }
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildRecommendations(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 10, 10, 10);
  const BookDetailResponse book = controller_->state()->book();
  QPointer<QWidget> guard(box);
  QCoro::connect(controller_->recommendations(), box, [this, guard, column, book](const auto& list) {
    if (!guard || !list) return;
    if (!list->isEmpty()) {
      column->addWidget(
          plain(QStringLiteral("推荐"), details_style::kHeadingFont, true, guard, QStringLiteral("RecommendHeading")));
      auto* grid = new QWidget(guard);
      const double screen = window() ? window()->width() : 375;
      const double width = screen - 20;
      const int columns = CustomSliverGridDelegate::columnsFor(screen, BookCardGrid::kReferenceTileWidth);
      auto* cells = new QGridLayout(grid);
      cells->setSpacing(int(BookCardGrid::kSpacing));
      cells->setContentsMargins(0, 0, 0, 0);
      const double tile = (width - (columns - 1) * BookCardGrid::kSpacing) / columns;
      for (int i = 0; i < list->size(); ++i) {
        auto* card = BookCardGrid::card(list->at(i), grid);
        card->setFixedSize(int(tile), int(tile / details_style::kRecommendAspect));
        cells->addWidget(card, i / columns, i % columns);
      }
      column->addWidget(grid);
    } else if (book.bookType == QLatin1String("1")) {
      column->addWidget(plain(Translation::tr(QStringLiteral("readNow")), details_style::kHeadingFont, true, guard,
                              QStringLiteral("ReadNow")));
      column->addWidget(new CoverBox(book.bookCover.value_or(QString()), 200, guard));
    }
    scroll_->scheduleLayout();
  });
  return box;
}

void DetailsPage::applyShelf() {
  const bool collected = controller_->state() && controller_->state()->collected();
  const QString text = Translation::tr(collected ? QStringLiteral("removeBookshelf") : QStringLiteral("addBookshelf"));
  barShelf_->setText(text);
  if (titleShelf_) titleShelf_->setText(text);
}

void DetailsPage::applyCollapsed() {
  const bool hasState = controller_->state() != nullptr;
  barTitle_->setVisible(collapsed_ && hasState);
  download_->setVisible(!collapsed_ && hasState && !controller_->isLocal());
  share_->setVisible(!collapsed_ && hasState);
  barShelf_->setVisible(collapsed_ && hasState);
  topBar_->setAutoFillBackground(collapsed_);
  // The title row is see-through while the bar is collapsed (its place is kept).
  if (titleRow_) {
    for (QWidget* child : titleRow_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      QSizePolicy policy = child->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      child->setSizePolicy(policy);
      child->setVisible(!collapsed_);
    }
  }
}
