#include "pages/details/details_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/routers/app_pages.h"
#include "common/services/book_info_state.h"
#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/utils/tools/counts.h"
#include "common/utils/tools/custom_sliver_grid_delegate.h"
#include "common/values/book_type.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/expandable_text.h"
#include "common/widgets/fade_box.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_picture.h"
#include "common/widgets/open_container_wrapper.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/poster.h"
#include "common/widgets/retry_button.h"
#include "common/widgets/scroll_out_of_bounds_listener.h"
#include "common/widgets/state_stack.h"
#include "common/widgets/tap_label.h"
#include "common/widgets/two_list.h"
#include "common/widgets/wrap_layout.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/details/details_bottom.h"
#include "pages/details/details_controller.h"
#include "pages/details/details_style.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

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

void styleLabel(QLabel* label, int pixelSize, bool bold, const QString& name) {
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  label->setFont(f);
  if (!name.isEmpty()) label->setObjectName(name);
}

QLabel* plainLabel(const QString& text, int pixelSize, bool bold, QWidget* parent, const QString& name = QString()) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  styleLabel(label, pixelSize, bold, name);
  return label;
}

// The book's own texts: cut with "…" inside the box the row gives them, whatever their length.
ElidedLabel* serverLabel(int pixelSize, bool bold, QWidget* parent, const QString& name = QString()) {
  auto* label = new ElidedLabel(QString(), parent);
  styleLabel(label, pixelSize, bold, name);
  // The row's shares decide the width, not the text.
  QSizePolicy policy = label->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  label->setSizePolicy(policy);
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

DetailsPage::DetailsPage(DetailsController* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      chapterList_(new ChapterTitleListControllor(this)),
      sheetController_(new SlidingSheetController(this)) {
  using namespace details_style;
  controller_->setParent(this);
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
  header_ = new CoverBox(controller_->cover(), kExpandedHeader, nullptr);
  body_ = new QWidget;
  body_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);
  loadFace_ = new StateStack(body_);
  loadFace_->setFace(ViewState::loading, [](QWidget* parent) { return new QWidget(parent); });
  loadFace_->setFace(ViewState::error, [this](QWidget* parent) { return buildFailedFace(parent); });
  column->addWidget(loadFace_);
  std::vector<std::unique_ptr<platform::Sliver>> slivers;
  slivers.push_back(std::make_unique<platform::BoxSliver>(header_));
  slivers.push_back(std::make_unique<platform::BoxSliver>(body_));
  scroll_->setSlivers(std::move(slivers));

  // The bar over the header: back arrow; the title and the shelf once collapsed. It
  // fades with the bottom bar by painting a picture of itself.
  topBar_ = new FadeBox(this);
  topBar_->setObjectName(QStringLiteral("DetailsTopBar"));
  auto* barFace = new QWidget;
  auto* bar = new QHBoxLayout(barFace);
  bar->setContentsMargins(4, 0, 4, 0);
  auto* back = new QToolButton(barFace);
  MaterialIcon::applyTo(back, QStringLiteral("arrow_back"));
  connect(back, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  platform::PageKeys::backArrow(back);
  barTitle_ = serverLabel(18, true, barFace, QStringLiteral("BarTitle"));
  barTitle_->setFixedWidth(details_style::kBarTitleWidth);
  download_ = new QToolButton(barFace);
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
  share_ = new QToolButton(barFace);
  MaterialIcon::applyTo(share_, QStringLiteral("share"));
  connect(share_, &QToolButton::clicked, this, [this] {
    const BookDetailResponse& book = controller_->state()->book();
    Poster::pop(controller_->bookId(), controller_->cover(), book.desc.value_or(QString()),
                book.title.value_or(QString()));
  });
  barShelf_ = makeShelfButton(barFace);
  connect(barShelf_, &QPushButton::clicked, this, [this] { QCoro::connect(controller_->collection(), this, [] {}); });
  bar->addWidget(back);
  bar->addStretch(1);
  bar->addWidget(barTitle_);
  bar->addStretch(1);
  bar->addWidget(download_);
  bar->addWidget(share_);
  bar->addWidget(barShelf_);
  topBar_->setContent(barFace);
  controller_->barOpacity().bind(this, [this](double opacity) { topBar_->setOpacity(opacity); });

  // The page's layers, bottom to top: the scrolled content, the two bars, the chapter sheet.
  platform::PageLayers::place(listener_, platform::PageLayer::content);
  platform::PageLayers::place(topBar_, platform::PageLayer::chrome);

  connect(controller_, &DetailsController::stateChanged, this, &DetailsPage::applyState);
  connect(controller_, &DetailsController::failedChanged, this, &DetailsPage::applyFailed);
  connect(controller_, &DetailsController::commentsChanged, this, &DetailsPage::rebuildComments);
  applyCollapsed();
  controller_->start();
  QCoro::connect(controller_->loadComments(), this, [] {});
}

DetailsPage::~DetailsPage() = default;

QPushButton* DetailsPage::shelfButton() const { return collapsed_ ? barShelf_ : titleShelf_; }

QWidget* DetailsPage::topBar() const { return topBar_; }

void DetailsPage::resizeEvent(QResizeEvent*) {
  const int bottom = bottom_ ? details_style::kBarHeight : 0;
  listener_->setGeometry(0, 0, width(), height() - bottom);
  topBar_->setGeometry(0, 0, width(), details_style::kCollapsedHeader);
  if (bottom_) bottom_->setGeometry(0, height() - bottom, width(), bottom);
  if (sheet_) {
    // The sheet may be made before the page has its size: its height follows the page's.
    sheet_->setGeometry(rect());
    sheet_->setMaxHeight(height() * details_style::kSheetHeightFraction);
  }
}

void DetailsPage::applyState() {
  const std::shared_ptr<BookInfoState>& state = controller_->state();
  if (!state) return;
  connect(state.get(), &BookInfoState::collectedChanged, this, &DetailsPage::applyShelf, Qt::UniqueConnection);
  // The bar, the sheet and the body are made with the first state; later values of the
  // stream (the network's answer after the stored one) update them in place.
  if (!bottom_) {
    bottom_ = new DetailsBottom(sheetController_, chapterList_, &controller_->barOpacity(), state, this);
    platform::PageLayers::place(bottom_, platform::PageLayer::chrome);
    bottom_->show();
    sheet_ = new SlidingSheet(
        sheetController_,
        [this](platform::ScrollController* scrollController, QWidget* parent) -> QWidget* {
          return new ChapterInfoWidget(
              scrollController, sheetController_, chapterList_, controller_->state(),
              [this](int index) {
                QCoro::connect(sheetController_->close(), this, [] {});
                controller_->readChapter(index);
              },
              parent);
        },
        height() * details_style::kSheetHeightFraction, this);
    platform::PageLayers::place(sheet_, platform::PageLayer::sheet);
    // Made after the page was shown: shown by hand (closed, it lets presses through).
    sheet_->show();
    loadFace_->hide();
    buildBody();
  } else {
    bottom_->setState(state);
  }
  applyBook();
  resizeEvent(nullptr);
}

void DetailsPage::applyFailed() {
  loadFace_->setState(controller_->failed() ? ViewState::error : ViewState::loading);
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildFailedFace(QWidget* parent) {
  auto* face = new QWidget(parent);
  auto* column = new QVBoxLayout(face);
  column->setContentsMargins(0, 24, 0, 24);
  column->addWidget(StateStack::standardFace(ViewState::error)(face));
  auto* retry = new RetryButton(face);
  connect(retry, &QPushButton::clicked, this, [this] { controller_->retry(); });
  column->addWidget(retry, 0, Qt::AlignCenter);
  return face;
}

void DetailsPage::buildBody() {
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  titleRow_ = buildTitleRow(body_);
  column->addWidget(titleRow_);
  column->addWidget(buildFeature(body_));
  column->addWidget(divider(body_));
  commentsBox_ = new QWidget(body_);
  auto* comments = new QVBoxLayout(commentsBox_);
  comments->setContentsMargins(10, 10, 10, 10);
  column->addWidget(commentsBox_);
  commentsDivider_ = divider(body_);
  column->addWidget(commentsDivider_);
  listen_ =
      new QPushButton(MaterialIcon::icon(QStringLiteral("headphones"), QColor(0x33, 0x33, 0x33), 18), QString(), body_);
  listen_->setObjectName(QStringLiteral("ListenButton"));
  connect(listen_, &QPushButton::clicked, this, [this] { controller_->readCurrent(true); });
  column->addWidget(listen_);
  recommendBox_ = new QWidget(body_);
  auto* recommend = new QVBoxLayout(recommendBox_);
  recommend->setContentsMargins(10, 10, 10, 10);
  column->addWidget(recommendBox_);
  rebuildComments();
}

void DetailsPage::applyBook() {
  const BookDetailResponse& book = controller_->state()->book();
  const QString title = book.title.value_or(QString());
  barTitle_->setText(title);
  title_->setText(title);
  applyStyleTags(book);
  const QString statusText = DetailsController::statusText(book.bookStatus);
  status_->setText(statusText);
  status_->setVisible(!statusText.isEmpty());
  statusBar_->setVisible(!statusText.isEmpty());
  chapterCount_->setText(Translation::tr(QStringLiteral("summaryChapter"), book.chapterInfos.size()));
  author_->setText(Translation::tr(QStringLiteral("author")) + book.author.value_or(QString()));
  const QString desc = book.desc.value_or(QString());
  desc_->setText(desc);
  descTitle_->setVisible(!desc.isEmpty());
  desc_->setVisible(!desc.isEmpty());
  // Imported books have no comments.
  commentsBox_->setVisible(!controller_->isLocal());
  commentsDivider_->setVisible(!controller_->isLocal());
  const QString type = book.bookType.value_or(QString());
  const bool listens = type == BookType::novel || type == BookType::listeningText || type == BookType::audio;
  listen_->setText(Translation::tr(type == BookType::novel ? QStringLiteral("aiListeningToBooks")
                                                           : QStringLiteral("listeningToBooks")));
  listen_->setVisible(listens);
  // The recommendations are asked again only for another book.
  if (recommendedFor_ != controller_->bookId()) askRecommendations();
  applyShelf();
  applyCollapsed();
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildTitleRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 10, 10, 10);
  title_ = serverLabel(details_style::kTitleFont, true, row, QStringLiteral("Title"));
  title_->setMaxLines(details_style::kTitleLines);
  titleShelf_ = makeShelfButton(row);
  connect(titleShelf_, &QPushButton::clicked, this, [this] { QCoro::connect(controller_->collection(), this, [] {}); });
  layout->addWidget(title_, 7);
  layout->addWidget(titleShelf_, 4, Qt::AlignRight);
  return row;
}

QWidget* DetailsPage::buildFeature(QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(10, 0, 10, 10);
  column->setSpacing(10);
  tagsBox_ = new QWidget(block);
  tags_ = new WrapLayout(6, 6, tagsBox_);
  tags_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(tagsBox_);
  auto* status = new QHBoxLayout;
  status_ = plainLabel(QString(), 13, false, block, QStringLiteral("StatusText"));
  statusBar_ = plainLabel(QStringLiteral("|"), 13, false, block);
  chapterCount_ = plainLabel(QString(), 13, false, block, QStringLiteral("ChapterCount"));
  status->addWidget(status_);
  status->addWidget(statusBar_);
  status->addWidget(chapterCount_);
  status->addStretch(4);
  author_ = serverLabel(13, false, block, QStringLiteral("Author"));
  status->addWidget(author_, 6);
  column->addLayout(status);
  descTitle_ = plainLabel(Translation::tr(QStringLiteral("desc")), 13, true, block);
  column->addWidget(descTitle_);
  QFont f = block->font();
  f.setPixelSize(13);
  desc_ = new ExpandableText(QString(), ExpandableText::kDefaultMaxLines, f, block);
  desc_->setObjectName(QStringLiteral("Description"));
  column->addWidget(desc_);
  return block;
}

void DetailsPage::applyStyleTags(const BookDetailResponse& book) {
  QStringList names;
  for (int i = 0; i < book.styles2.size() && i < details_style::kMaxStyleTags; ++i)
    names << book.styles2[i].styleName.value_or(QString()) + QLatin1Char('\x1f') +
                 QString::number(book.styles2[i].styleNo.value_or(-1));
  tagsBox_->setVisible(!names.isEmpty());
  // The chips change only when the book's styles do.
  if (names == shownTags_) return;
  shownTags_ = names;
  while (QLayoutItem* item = tags_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (int i = 0; i < book.styles2.size() && i < details_style::kMaxStyleTags; ++i) {
    const StyleType style = book.styles2[i];
    auto* tag = new TapLabel(
        style.styleName.value_or(QString()),
        [this, style] {
          if (auto* nav = platform::Navigator::of(this))
            nav->pushReplacementNamed(QString(AppRoutes::classify), DetailsController::styleArguments(style));
        },
        tagsBox_);
    tag->setObjectName(QStringLiteral("StyleTag"));
    tag->setFixedHeight(details_style::kStyleTagHeight);
    tag->setStyleSheet(QStringLiteral("border: 1px solid #CCCCCC; border-radius: 3px; padding: 0 6px;"));
    tags_->addWidget(tag);
  }
}

void DetailsPage::rebuildComments() {
  if (!commentsBox_) return;
  auto* column = static_cast<QVBoxLayout*>(commentsBox_->layout());
  clearLayout(column);
  const CommentsResponse& comments = controller_->comments();
  const qint64 total = comments.total.value_or(0);
  const auto open = [this] { QCoro::connect(controller_->openComments(), this, [] {}); };
  auto* heading = new TapLabel(QString(), open, commentsBox_);
  heading->setObjectName(QStringLiteral("CommentHeading"));
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->addWidget(
      plainLabel(Translation::tr(QStringLiteral("comment")), details_style::kHeadingFont, true, heading));
  const QString totalText =
      Translation::tr(QStringLiteral("inTotal")).replace(QStringLiteral("{}"), Counts::text(total));
  headingRow->addWidget(plainLabel(totalText, 13, false, heading, QStringLiteral("CommentTotal")));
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
    // As tall as its text needs at the width it is given, however long the comment.
    QSizePolicy policy = row->sizePolicy();
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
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

void DetailsPage::askRecommendations() {
  recommendedFor_ = controller_->bookId();
  const quint64 generation = ++recommendGeneration_;
  auto* column = static_cast<QVBoxLayout*>(recommendBox_->layout());
  clearLayout(column);
  const BookDetailResponse book = controller_->state()->book();
  QCoro::connect(controller_->recommendations(), this, [this, generation, column, book](const auto& list) {
    if (generation != recommendGeneration_ || !list) return;
    if (!list->isEmpty()) {
      column->addWidget(plainLabel(QStringLiteral("推荐"), details_style::kHeadingFont, true, recommendBox_,
                                   QStringLiteral("RecommendHeading")));
      auto* grid = new QWidget(recommendBox_);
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
    } else if (book.bookType == BookType::comic) {
      column->addWidget(plainLabel(Translation::tr(QStringLiteral("readNow")), details_style::kHeadingFont, true,
                                   recommendBox_, QStringLiteral("ReadNow")));
      column->addWidget(new CoverBox(book.bookCover.value_or(QString()), 200, recommendBox_));
    }
    scroll_->scheduleLayout();
  });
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
  topBar_->content()->setAutoFillBackground(collapsed_);  // the face, so that it fades too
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
