/*
 * Puts the comic reader together: picks a controller, starts loading the book, works out the
 * starting settings and gives the slide view the factories for its extra entries. A controller
 * serves one page at a time, which a dynamic property records: build() sets it and the destructor
 * clears it. The data cache is emptied both when a page starts and when it ends, and the image
 * cache's opening lasts as long as the page.
 */
#include "pages/comic/read_page.h"

#include "common/routers/app_bindings.h"
#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/services/storage_service.h"
#include "common/utils/list/chapter_open_failure.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/panel/reading_keys.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/screen_orientation.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/setting/comic_setting_storage.h"
#include "pages/comic/setting/setting_notifier_widget.h"
#include "pages/comic/slide/comic_direction_manager.h"
#include "pages/comic/slide/slide_view.h"
#include "pages/global/page_hosts.h"
#include "platform/route.h"
#include "platform/services.h"

namespace {
constexpr char kInUse[] = "comicReaderInUse";
constexpr double kTitleHeight = 60;
constexpr double kCommentsHeight = 80;
constexpr double kCommentsMarginTop = 20;
}  // namespace

void ReadPage::install() {
  AppPages::setPageBuilder(AppRoutes::read, [](const platform::Route& route) {
    return build(route, makePageHost(), DetailsService::to(), StorageService::to());
  });
  ReadBinding::lazyController<ComicReadController>([] { return std::make_unique<ComicReadController>(); });
  ScreenOrientation::setStoredDirectionSource(
      [] { return comic::ComicSettingStorage::load(StorageService::to()).direction; });
}

ReadPage* ReadPage::build(const platform::Route& route, PageHost* host, DetailsService& details,
                          StorageService& storage) {
  ComicReadController* controller = platform::Services::tryFind<ComicReadController>();
  std::unique_ptr<ComicReadController> own;
  // A second reader can open while the first is still there. Sharing the controller would let the
  // new page's constructor clear the cache the first one is showing.
  if (!controller || controller->property(kInUse).toBool()) {
    own = std::make_unique<ComicReadController>();
    controller = own.get();
  }
  controller->setProperty(kInUse, true);
  // Has to come before the page is constructed, since the constructor starts loading the book and
  // reads turnWay.
  controller->analysisArguments(route.arguments());
  auto* page = new ReadPage(controller, host, details, storage);
  // As a child of the page the controller is deleted after the body of ~ReadPage has run, so the
  // destructor can still clear its cache.
  if (own) own.release()->setParent(page);
  return page;
}

ReadPage::ReadPage(ComicReadController* controller, PageHost* host, DetailsService& details, StorageService& storage,
                   QWidget* parent)
    : QWidget(parent), readController_(controller) {
  host->hostPage(this);
  host->setReloadAfterPurchase(PageHost::reopeningIn(controller));
  controller->setPageHost(host);
  // The registered controller is used again from one reader to the next, so old items must go
  // before loadData() brings new ones.
  controller->dataCache().clear();
  // Pictures are asked of the server once per opening, not per page view.
  imageCache_ = &CustomCacheManager::myInstance();
  // The number is kept so that the destructor ends this same opening.
  cacheOpening_ = imageCache_->beginOpening();
  controller->loadData();
  const comic::SettingStorage stored = comic::ComicSettingStorage::load(storage);
  // The book's own turn way stands in for the stored mode without being stored.
  const int way = controller->turnWay == -1 ? stored.turnPagesWay : controller->turnWay;
  // A turnWay of -1 means the book asks for no mode of its own. With 0 stored and a turnWay of 1
  // the reader starts paged, and the storage keeps 0.
  settings_ = new comic::SettingNotifierWidget(storage, stored.single, way, stored.direction, this);
  ComicEntryParts parts;
  // The factories below capture this plain pointer instead of the page, so they do not depend on
  // the page's members.
  ComicReadController* owner = controller;
  parts.loadTag = [owner] { return std::make_shared<LoadTagBuilder>(owner, LoadTagBuilder::OnFailure::offerRetry); };
  parts.purchase = [owner](int chapterIndex) { owner->offerPurchase(chapterIndex); };
  parts.signIn = [owner](int) { owner->toSignIn(); };
  parts.title = [](const CacheItem& item) { return std::make_shared<TitleBuilder>(item.chapterName, kTitleHeight); };
  // The tile of the chapter it closes: its book, its chapter and its sign.
  parts.comments = [owner, host](const CacheItem& item) {
    return std::make_shared<Comments>(kCommentsHeight, item.bookId, item.chapterId,
                                      owner->findIfNeedInitSing(item.bookId, item.chapterId), host,
                                      QMarginsF(0, kCommentsMarginTop, 0, 0));
  };
  body_ = new SlideView(controller, settings_, details, std::move(parts), ComicEntryContext{}, this);
  // The active direction is looked up at each key press, because a change of mode replaces it. The
  // QPointer covers a key that arrives after the body is gone.
  ReadingKeys::install(this, body_->panelControl(), [body = QPointer<SlideView>(body_)](bool forward, bool line) {
    if (ComicDirection* mode = body ? body->manager()->activeDirection() : nullptr) mode->step(forward, line);
  });
  popUp_ = new BottomPopUpWidget(host, controller);
  host->setBottomSheet(popUp_);
  // Owned by the page through its parent, so no pointer to it is kept.
  new ChapterOpenFailure(controller, this);
}

ReadPage::~ReadPage() {
  if (imageCache_) imageCache_->endOpening(cacheOpening_);
  // Every item disposed: image lists emptied, PDF documents let go.
  if (readController_) {
    // The registered controller outlives the page: its items must be released here, and the mark
    // removed so that build() can hand it out again.
    readController_->dataCache().clear();
    readController_->setProperty(kInUse, false);
  }
}

void ReadPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The body is in no layout, so its size has to be set by hand.
  body_->setGeometry(rect());
}
