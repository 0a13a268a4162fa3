/*
 * Shows one book: a scrolled cover and body, a bar over the cover, a bottom bar and a sheet of
 * chapters. The constructor builds what needs no book, then starts the controller; the first state
 * makes the bottom bar, the sheet and the body, and later ones refill the same widgets. Changes
 * come back as controller signals, handled by apply methods that read the controller afresh and so
 * can be called repeatedly. Scrolling sets the opacity both bars share and the collapsed flag that
 * decides what the top bar shows.
 */
#include "pages/details/details_page.h"

#include "common/extension/sliding_sheet.h"
#include "common/routers/app_pages.h"
#include "common/services/book_info_state.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/expandable_text.h"
#include "common/widgets/fade_box.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/poster.h"
#include "common/widgets/retry_button.h"
#include "common/widgets/scroll_out_of_bounds_listener.h"
#include "common/widgets/state_stack.h"
#include "data/entities/book_type.h"
#include "pages/details/details_bottom.h"
#include "pages/details/details_controller.h"
#include "pages/details/details_style.h"
#include "pages/details/widget/comments_block.h"
#include "pages/details/widget/details_pieces.h"
#include "pages/details/widget/recommendations_block.h"
#include "pages/details/widget/style_tags_block.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using details_pieces::plainLabel;
using details_pieces::serverLabel;

// The text is left empty here: applyShelf() writes it on the bar's button and the title row's
// alike, so the two stay the same.
QPushButton* makeShelfButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(
      MaterialIcon::icon(QStringLiteral("favorite_border"), details_style::kIcon, details_style::kIconSize));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// What the comment preview's rows do, through the controller while it lives; `page`
// holds what is under way.
CommentsBlock::Actions commentActions(QObject* page, DetailsController* controller) {
  QPointer<DetailsController> c(controller);
  CommentsBlock::Actions actions;
  actions.open = [page, c] {
    if (c) QCoro::connect(c->openComments(), page, [] {});
  };
  actions.evaluate = [page, c](qint64 id, CommentMark type) {
    if (c) QCoro::connect(c->evaluate(id, type), page, [] {});
  };
  actions.remove = [page, c](const QvCommentVO& comment) {
    // The result is dropped: a confirmed removal comes back through commentsChanged and redraws
    // the preview, while a refused one leaves the row where it is.
    if (c) QCoro::connect(c->removeComment(comment), page, [](bool) {});
  };
  actions.isMine = [c](const QvCommentVO& comment) { return c && c->isMine(comment); };
  return actions;
}

}  // namespace

DetailsPage::DetailsPage(DetailsController* controller, DetailsService& detailsService, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      detailsService_(detailsService),
      chapterList_(new ChapterTitleListControllor(this)),
      sheetController_(new SlidingSheetController(this)) {
  using namespace details_style;
  // The page takes the controller over, so it lives as long as the page and the lambdas below can
  // reach it through `this`.
  controller_->setParent(this);
  setAutoFillBackground(true);

  scroll_ = new platform::ScrollView;
  scroll_->setPhysics(platform::Scrollable::Physics::bouncing);
  listener_ = new ScrollOutOfBoundsListener(
      scroll_, kPullTrigger, kExpandedHeader, [this](double progress) { controller_->barOpacity().set(progress); },
      [this] { controller_->readCurrent(); },
      [this](bool expanded) {
        // Kept in a member because the flag is needed between scrolls too: applyBook() runs
        // applyCollapsed() again with the value last stored here.
        collapsed_ = expanded;
        applyCollapsed();
      },
      this);
  header_ = new details_pieces::CoverBox(controller_->cover(), kExpandedHeader, nullptr);
  body_ = new QWidget;
  body_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, kBodyBottomMargin);
  column->setSpacing(0);
  loadFace_ = new StateStack(body_);
  // The loading face is an empty widget: until a value or a failure comes, the space under the
  // cover stays blank.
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
  bar->setContentsMargins(kBarSideMargin, 0, kBarSideMargin, 0);
  auto* back = new QToolButton(barFace);
  MaterialIcon::applyTo(back, QStringLiteral("arrow_back"));
  connect(back, &QToolButton::clicked, this, [this] {
    if (auto* nav = platform::Navigator::of(this)) nav->maybePop();
  });
  platform::PageKeys::backArrow(back);
  barTitle_ = serverLabel(kBarTitleFont, true, barFace, QStringLiteral("BarTitle"));
  barTitle_->setFixedWidth(kBarTitleWidth);
  download_ = new QToolButton(barFace);
  MaterialIcon::applyTo(download_, QStringLiteral("download"));
  connect(download_, &QToolButton::clicked, this, [this] {
    QPointer<DetailsPage> self(this);
    // The book is refreshed before the download page opens. The answer itself is not used: the
    // book handed on is the one in the controller's state by then, so without a state nothing
    // opens.
    QCoro::connect(detailsService_.refreshBook(controller_->bookId()), this, [self](const auto&) {
      if (!self || !self->controller_->state()) return;
      if (auto* nav = platform::Navigator::of(self))
        nav->pushNamed(QString(AppRoutes::download),
                       {{QStringLiteral("book"), QVariant::fromValue(self->controller_->state()->book())}});
    });
  });
  share_ = new QToolButton(barFace);
  MaterialIcon::applyTo(share_, QStringLiteral("share"));
  // The state is read unchecked because applyCollapsed() keeps this button hidden until there is
  // one, and the controller never drops a state once it has it.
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
  // The bottom bar is given this same observable in applyState(), so one value set by the scroll
  // listener fades both bars together.
  controller_->barOpacity().bind(this, [this](double opacity) { topBar_->setOpacity(opacity); });

  // The page's layers, bottom to top: the scrolled content, the two bars, the chapter sheet.
  platform::PageLayers::place(listener_, platform::PageLayer::content);
  platform::PageLayers::place(topBar_, platform::PageLayer::chrome);

  // Connected before start(), so that a state or a failure which arrives during that call is not
  // missed.
  connect(controller_, &DetailsController::stateChanged, this, &DetailsPage::applyState);
  connect(controller_, &DetailsController::failedChanged, this, &DetailsPage::applyFailed);
  connect(controller_, &DetailsController::commentsChanged, this, &DetailsPage::applyComments);
  // Run once by hand to hide the title, download, share and shelf widgets: without a state only
  // the back arrow shows.
  applyCollapsed();
  controller_->start();
  // Asked for alongside the book, not after it, so either may answer first; applyComments() and
  // buildBody() deal with both orders. For an imported book the call returns at once.
  QCoro::connect(controller_->loadComments(), this, [] {});
}

DetailsPage::~DetailsPage() = default;

// The title row's button is made by buildBody(), so before the first state an expanded page has
// none to return.
QPushButton* DetailsPage::shelfButton() const { return collapsed_ ? barShelf_ : titleShelf_; }

QWidget* DetailsPage::topBar() const { return topBar_; }

void DetailsPage::resizeEvent(QResizeEvent*) {
  // Until the bottom bar exists the content takes the full height. With a bar of, say, 50 on a
  // page 800 high, the content gets 750 and the bar starts at 750. The top bar takes no room from
  // the content but lies over it.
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

// Runs for a new state and also each time the book inside the current one changes. Whether bottom_
// exists tells the first run from later ones, so the parts made in that branch must be made
// together.
void DetailsPage::applyState() {
  const std::shared_ptr<BookInfoState>& state = controller_->state();
  if (!state) return;
  // This line is reached again for the same state object; the unique connection keeps applyShelf()
  // from running several times for one change.
  connect(state.get(), &BookInfoState::collectedChanged, this, &DetailsPage::applyShelf, Qt::UniqueConnection);
  // The bar, the sheet and the body are made with the first state; later values of the
  // stream (the network's answer after the stored one) update them in place.
  if (!bottom_) {
    bottom_ =
        new DetailsBottom(detailsService_, sheetController_, chapterList_, &controller_->barOpacity(), state, this);
    platform::PageLayers::place(bottom_, platform::PageLayer::chrome);
    bottom_->show();
    sheet_ = new SlidingSheet(
        sheetController_,
        [this](platform::ScrollController* scrollController, QWidget* parent) -> QWidget* {
          // The state is read when the sheet asks for its content, so the list gets the state held
          // at that moment and not the one this lambda was made with.
          return new ChapterInfoWidget(
              scrollController, sheetController_, chapterList_, controller_->state(),
              [this](int index) {
                // The close is started but not waited for: the reading page is asked for straight
                // away.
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
    // Must come before applyBook(), which writes to the labels and blocks made here without
    // checking that they exist.
    buildBody();
  } else {
    bottom_->setState(state);
  }
  applyBook();
  // Called by hand because the page's own size has not changed: without it a bar and sheet just
  // made would have no geometry, and the content would still reach under the bar. The handler
  // ignores its event, so null will do.
  resizeEvent(nullptr);
}

// Serves both ways: a failure shows the error face, and a retry clears the flag first, which
// brings back the blank loading face before the book is asked for again.
void DetailsPage::applyFailed() {
  loadFace_->setState(controller_->failed() ? ViewState::error : ViewState::loading);
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildFailedFace(QWidget* parent) {
  auto* face = new QWidget(parent);
  auto* column = new QVBoxLayout(face);
  column->setContentsMargins(0, details_style::kFailedFaceMargin, 0, details_style::kFailedFaceMargin);
  // standardFace() gives a builder, which is called right here with the new face as parent.
  column->addWidget(StateStack::standardFace(ViewState::error)(face));
  auto* retry = new RetryButton(face);
  connect(retry, &QPushButton::clicked, this, [this] { controller_->retry(); });
  column->addWidget(retry, 0, Qt::AlignCenter);
  return face;
}

// Adds the body's blocks below the load face, in the order they are shown. It must run only once,
// as each call would append another set.
void DetailsPage::buildBody() {
  // The cast holds because the constructor gives body_ a QVBoxLayout; change the two together.
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  titleRow_ = buildTitleRow(body_);
  column->addWidget(titleRow_);
  column->addWidget(buildFeature(body_));
  column->addWidget(details_pieces::divider(body_));
  comments_ = new CommentsBlock(commentActions(this, controller_), body_);
  column->addWidget(comments_);
  commentsDivider_ = details_pieces::divider(body_);
  column->addWidget(commentsDivider_);
  listen_ =
      new QPushButton(MaterialIcon::icon(QStringLiteral("headphones"), details_style::kIcon, details_style::kIconSize),
                      QString(), body_);
  listen_->setObjectName(QStringLiteral("ListenButton"));
  // Opens the same chapter as the read button would, the current one or else the first, but with
  // the listening flag set.
  connect(listen_, &QPushButton::clicked, this, [this] { controller_->readCurrent(true); });
  column->addWidget(listen_);
  recommendations_ = new RecommendationsBlock(body_);
  column->addWidget(recommendations_);
  // Comments that arrived before the body existed were skipped by applyComments(); this shows what
  // the controller holds by now.
  applyComments();
}

// Refills the widgets from the book on every state change. Missing fields become empty text, and
// the status and description then hide along with what belongs to them.
void DetailsPage::applyBook() {
  const BookDetailResponse& book = controller_->state()->book();
  const QString title = book.title.value_or(QString());
  barTitle_->setText(title);
  title_->setText(title);
  styleTags_->update(book.styles2);
  const QString statusText = DetailsController::statusText(book.bookStatus);
  status_->setText(statusText);
  status_->setVisible(!statusText.isEmpty());
  // The separator goes with the status: "status | count" becomes just the count, with no stray bar
  // in front.
  statusBar_->setVisible(!statusText.isEmpty());
  chapterCount_->setText(Translation::tr(QStringLiteral("summaryChapter"), book.chapterInfos.size()));
  author_->setText(Translation::tr(QStringLiteral("author")) + book.author.value_or(QString()));
  const QString desc = book.desc.value_or(QString());
  desc_->setText(desc);
  descTitle_->setVisible(!desc.isEmpty());
  desc_->setVisible(!desc.isEmpty());
  // Imported books have no comments.
  comments_->setVisible(!controller_->isLocal());
  commentsDivider_->setVisible(!controller_->isLocal());
  const std::optional<BookType> type = bookTypeOf(book.bookType);
  // Shown for audio books and for the types playsWithText() accepts. A novel gets its own wording;
  // the text is set even when the button ends up hidden.
  const bool listens = playsWithText(type) || type == BookType::audio;
  listen_->setText(Translation::tr(type == BookType::novel ? QStringLiteral("aiListeningToBooks")
                                                           : QStringLiteral("listeningToBooks")));
  listen_->setVisible(listens);
  // The recommendations are asked again only for another book.
  if (recommendedFor_ != controller_->bookId()) askRecommendations();
  applyShelf();
  // Needed here as well as on scrolling: the state that lets the bar's buttons show may have just
  // come, and a title row just built has to match a bar that is already collapsed.
  applyCollapsed();
  scroll_->scheduleLayout();
}

QWidget* DetailsPage::buildTitleRow(QWidget* parent) {
  using namespace details_style;
  auto* row = new QWidget(parent);
  row->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kBlockMargin, kBlockMargin, kBlockMargin, kBlockMargin);
  title_ = serverLabel(kTitleFont, true, row, QStringLiteral("Title"));
  title_->setMaxLines(kTitleLines);
  titleShelf_ = makeShelfButton(row);
  connect(titleShelf_, &QPushButton::clicked, this, [this] { QCoro::connect(controller_->collection(), this, [] {}); });
  // The two stretch factors divide the row's width between title and button; the button keeps to
  // the right edge of its part.
  layout->addWidget(title_, kTitleShare);
  layout->addWidget(titleShelf_, kTitleShelfShare, Qt::AlignRight);
  return row;
}

// Makes the tags, the status line and the description without any book data; applyBook() fills
// them in afterwards.
QWidget* DetailsPage::buildFeature(QWidget* parent) {
  using namespace details_style;
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(kBlockMargin, 0, kBlockMargin, kBlockMargin);
  column->setSpacing(kBlockMargin);
  styleTags_ = new StyleTagsBlock(
      [this](const StyleType& style) {
        if (auto* nav = platform::Navigator::of(this))
          nav->pushReplacementNamed(QString(AppRoutes::classify), DetailsController::styleArguments(style));
      },
      block);
  column->addWidget(styleTags_);
  auto* status = new QHBoxLayout;
  status_ = plainLabel(QString(), kTextFont, false, block, QStringLiteral("StatusText"));
  statusBar_ = plainLabel(QStringLiteral("|"), kTextFont, false, block);
  chapterCount_ = plainLabel(QString(), kTextFont, false, block, QStringLiteral("ChapterCount"));
  status->addWidget(status_);
  status->addWidget(statusBar_);
  status->addWidget(chapterCount_);
  // Status, separator and count take their natural width. What is left is divided between this
  // stretch and the author by kStatusShare and kAuthorShare.
  status->addStretch(kStatusShare);
  author_ = serverLabel(kTextFont, false, block, QStringLiteral("Author"));
  status->addWidget(author_, kAuthorShare);
  column->addLayout(status);
  descTitle_ = plainLabel(Translation::tr(QStringLiteral("desc")), kTextFont, true, block);
  column->addWidget(descTitle_);
  QFont f = block->font();
  f.setPixelSize(kTextFont);
  desc_ = new ExpandableText(QString(), ExpandableText::kDefaultMaxLines, f, block);
  desc_->setObjectName(QStringLiteral("Description"));
  column->addWidget(desc_);
  return block;
}

void DetailsPage::applyComments() {
  // The preview's answer may come before the first state, when there is no block yet. The
  // controller keeps the answer, so nothing is lost.
  if (!comments_) return;
  comments_->update(controller_->comments());
  scroll_->scheduleLayout();
}

void DetailsPage::askRecommendations() {
  // Noted before the answer comes, so further changes to the same book do not ask again while it
  // is under way. An answer of none is not asked for again either.
  recommendedFor_ = controller_->bookId();
  const quint64 generation = ++recommendGeneration_;
  // A copy, so that the list is shown with the book it was asked for even if the state's book
  // changes meanwhile.
  const BookDetailResponse book = controller_->state()->book();
  QCoro::connect(controller_->recommendations(), this, [this, generation, book](const auto& list) {
    // Only the latest request may fill the block: if request 1 answers after request 2 was made,
    // its generation 1 no longer equals 2 and it is dropped.
    if (generation != recommendGeneration_ || !list) return;
    recommendations_->update(*list, book);
    scroll_->scheduleLayout();
  });
}

void DetailsPage::applyShelf() {
  const bool collected = controller_->state() && controller_->state()->collected();
  const QString text = Translation::tr(collected ? QStringLiteral("removeBookshelf") : QStringLiteral("addBookshelf"));
  barShelf_->setText(text);
  // The bar's button exists from the start, the title row's only once the body is built.
  if (titleShelf_) titleShelf_->setText(text);
}

// Chooses what the top bar shows: title and shelf when collapsed, share and download when
// expanded, the download only for books that are not imported. The shelf button thus moves between
// the title row and the bar.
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
      // A layout gives no room to hidden widgets, so without this the row would shrink on collapse
      // and shift the content during the very scroll that caused it.
      policy.setRetainSizeWhenHidden(true);
      child->setSizePolicy(policy);
      child->setVisible(!collapsed_);
    }
  }
}
