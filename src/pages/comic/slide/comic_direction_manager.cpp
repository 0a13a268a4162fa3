/*
 * Runs the comic reader's modes. Each mode has a ComicDirection that creates the controllers, the
 * converter for the entries and the view, either scrolling or paged, and the manager keeps one of
 * them active. changed() disposes of the old direction and initialises the new one; builder() then
 * makes a view over the converter's body, and contentShown takes the reader back to the saved
 * place. Changes of the data cache go to the active converter. The directions share the panel
 * control's jump slot, which init() claims and dispose() gives up.
 */
#include "pages/comic/slide/comic_direction_manager.h"

#include "common/services/history_service.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/tools/screen_orientation.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/controller/list_comic_controller.h"
#include "pages/comic/controller/page_comic_controller.h"
#include "pages/comic/slide/comic_to_builder.h"
#include "pages/comic/widgets/comic_mode_views.h"
#include "platform/page_view.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_notification.h"
#include "platform/scroll_view.h"

#include <algorithm>

ComicDirection::ComicDirection(ComicMode mode, ComicReadController* controller, PanelControl* panelControl,
                               ComicEntryParts parts, ComicEntryContext context)
    : mode_(mode),
      controller_(controller),
      panelControl_(panelControl),
      parts_(std::move(parts)),
      context_(std::move(context)) {}

ComicDirection::~ComicDirection() { dispose(); }

ComicToBuilder* ComicDirection::init() {
  // The monitor starts as null and is set only in the vertical mode.
  ComicEntrySequence sequence{mode_, controller_ && controller_->isLocalBook(), nullptr, context_, parts_};
  if (mode_ == ComicMode::vertical) {
    scroll_ = new platform::ScrollController();
    list_ = std::make_unique<ListComicController>(controller_, &monitor_, ScreenOrientation::getOrientation(),
                                                  panelControl_, scroll_);
    listJump_ = std::make_unique<JumpComicList>(list_.get());
    if (panelControl_) panelControl_->jump = listJump_.get();
    sequence.monitor = &monitor_;
    // The converter's callback holds this plain pointer, which is why dispose() drops the
    // converter before the list.
    ListComicController* list = list_.get();
    converter_ = std::make_unique<ComicToBuilder>(controller_, std::move(sequence), [list] { list->clear(); });
  } else {
    pages_ = new platform::PageController(nullptr, 0, true, 1.0);
    // The last argument makes pages_ the parent, so the page controller is deleted along with it.
    page_ = new PageComicController(controller_, pages_, panelControl_, pages_);
    pageJump_ = std::make_unique<JumpComicPage>(controller_, page_, panelControl_);
    if (panelControl_) panelControl_->jump = pageJump_.get();
    PageComicController* page = page_;
    converter_ = std::make_unique<ComicToBuilder>(controller_, std::move(sequence), [page] {
      if (page) page->clear();
    });
  }
  // Runs the converter once, so that builder() does not have to wait for the next cache change to
  // have a body to show.
  converter_->refresh(LoadChapterState{RefreshType::refresh, false});
  return converter_.get();
}

QWidget* ComicDirection::builder(QWidget* parent, QWidget* emptyFace) {
  // After changed() the converter exists already; a direction that was never initialised, or has
  // been disposed of, is set up here.
  if (!converter_) init();
  if (mode_ == ComicMode::vertical) {
    auto* view = new ComicVerticalView(&converter_->body, scroll_, emptyFace, parent);
    ListComicController* list = list_.get();
    platform::ScrollNotifications::listen(
        view, [list](const platform::ScrollNotification& n) { return list->oprProgress(n); });
    // The view is the connection's context, so the connection ends when dispose() deletes the
    // view.
    QObject::connect(view, &ComicVerticalView::contentShown, view, [this] { restoreVertical(); });
    view_ = view;
    return view;
  }
  auto* view = new ComicPagedView(&converter_->body, pages_, emptyFace, parent);
  QObject::connect(view, &ComicPagedView::contentShown, view, [this] { restorePaged(); });
  view_ = view;
  return view;
}

// The vertical place is asked for by orientation, 0 for portrait and 1 for landscape, and is a
// scroll offset. At 0 or less the view stays where it starts.
void ComicDirection::restoreVertical() {
  if (!controller_ || !scroll_ || !list_) return;
  const int screen = list_->orientation() == platform::Orientation::portrait ? 0 : 1;
  const double place =
      HistoryService::getChatperReadProcess(controller_->bookId(), controller_->chapterId, ReadingPlace{0, screen});
  if (place > 0) scroll_->jumpTo(place);
}

// Unlike the vertical place, this one is looked up without an orientation, and goes through the
// jump object.
void ComicDirection::restorePaged() {
  if (!controller_ || !panelControl_ || !pageJump_) return;
  const double percent = HistoryService::getChatperReadProcess(controller_->bookId(), controller_->chapterId,
                                                               ReadingPlace{1, std::nullopt});
  if (percent > 0) pageJump_->jumpTo(percent);
}

void ComicDirection::step(bool forward, bool line) {
  if (mode_ == ComicMode::vertical) {
    if (!list_ || !scroll_ || !scroll_->hasClients()) return;
    const double screen = scroll_->position()->viewportExtent();
    // A screen step is one line short of the viewport, so the reader keeps some context. If
    // kKeyLine were 100, a viewport of 800 would move by 700, while one of 150 would give 50 and
    // is raised to 100.
    const double distance = line ? kKeyLine : std::max(kKeyLine, screen - kKeyLine);
    // Forward is negative in both modes' jump calls.
    list_->jumpToPixel(forward ? -distance : distance);
  } else if (!line && pageJump_) {
    // Pages have no line steps, so a line key does nothing in the paged modes.
    pageJump_->jumpToPixelOrPage(forward ? -1 : 1, 0);
  }
}

void ComicDirection::dispose() {
  // The slot is cleared only while it points to this direction's own jump object; another
  // direction may have claimed it since.
  if (panelControl_ &&
      ((listJump_ && panelControl_->jump == listJump_.get()) || (pageJump_ && panelControl_->jump == pageJump_.get())))
    panelControl_->jump = nullptr;
  // The order matters: the view reads the converter's body and uses the scroll or page controller,
  // the converter calls into the list, and the jump object points to the list. Each goes before
  // what it depends on.
  delete view_.data();
  if (list_) list_->dispose();
  converter_.reset();
  listJump_.reset();
  list_.reset();
  pageJump_.reset();
  delete scroll_.data();
  delete pages_.data();  // the page controller goes with it
}

ComicDirectionManager::ComicDirectionManager(ComicReadController* controller, PanelControl* panelControl,
                                             ComicEntryParts parts, ComicEntryContext context, QObject* parent)
    : QObject(parent) {
  // One direction for each mode value from 0 to 2. They create no controllers until init(), and
  // each gets its own copy of the parts and the context.
  for (int i = 0; i < 3; ++i)
    directions_[i] =
        std::make_unique<ComicDirection>(static_cast<ComicMode>(i), controller, panelControl, parts, context);
  // Only the active converter is refreshed; a direction that becomes active later does its own
  // refresh in init().
  subscription_ = connect(&controller->dataCache(), &DataCacheBase::changes, this, [this](LoadChapterState state) {
    if (ComicToBuilder* converter = toBuilder()) converter->refresh(state);
  });
}

ComicDirectionManager::~ComicDirectionManager() { dispose(); }

ComicToBuilder* ComicDirectionManager::toBuilder() const { return active_ ? active_->converter() : nullptr; }

void ComicDirectionManager::changed(ComicMode mode) {
  // Comes first so that the old direction has released the jump slot before the new one claims it.
  // Choosing the same mode again rebuilds it from scratch.
  if (active_) active_->dispose();
  active_ = directions_[static_cast<int>(mode)].get();
  active_->init();
}

void ComicDirectionManager::dispose() {
  // Disconnected first, so that no cache change reaches a direction while it is being taken down.
  disconnect(subscription_);
  for (auto& d : directions_)
    if (d) d->dispose();
  active_ = nullptr;
}
