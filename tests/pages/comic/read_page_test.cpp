// "/read" in the running client against the sample service: a scrambled chapter
// shown with its plain pixels, the stored mode and the book's own turn way,
// spreads read right to left, a mode change, places kept per mode, tap zones.

#include "pages/comic/read_page.h"
#include "canned.h"
#include "catalogue.h"
#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/services/history_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/list/locked_chapter_face.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/receive_sharing.h"
#include "common/values/launch_options.h"
#include "data/net/http_util.h"
#include "media.h"
#include "pages/comic/cache/my_cache_manager.h"
#include "pages/comic/list/comic_entries.h"
#include "pages/comic/picture_match.h"
#include "pages/comic/setting/comic_setting_storage.h"
#include "pages/comic/setting/setting_notifier_widget.h"
#include "pages/comic/slide/comic_direction_manager.h"
#include "pages/comic/slide/comic_to_builder.h"
#include "pages/comic/slide/slide_view.h"
#include "pages/comic/widgets/image_with_retry.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/page_layers.h"
#include "platform/photo_view.h"
#include "platform/scroll_view.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/client_run.h"
#include "support/qt_text.h"
#include "support/settle_requests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using platform::Services;
using testing_support::await;
using testing_support::spinUntil;

using testing_support::q;

// With ORVELLE_SCREENSHOTS set to a folder, the window as it is now, for a look by eye.
void screenshot(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("ORVELLE_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  window->grab().save(folder + "/" + name + ".png");
}

bool allImagesShown() {
  int shown = 0;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* v = qobject_cast<PagePicture*>(w)) {
      if (v->face() == PagePicture::Face::progress) return false;
      ++shown;
    }
  return shown > 0;
}

class ReadPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    testing_support::useSampleService(service);
    app = await(Startup::start());
    comic::ComicSettingStorage::resetCache();
    // Signed in: the owned PDF chapter reads, the paid one after it is refused
    // (and ends the chapters that scrolling loads).
    const std::string token = service.catalogue().tokenFor(sample::ids::kUserMobile);
    await(UserService::setToken(q(token)));
  }

  void TearDown() override {
    EXPECT_TRUE(spinUntil([] { return !AppUpdateUtil::instance().running(); }));
    // No reader left to start loads; the downloads and requests under way end.
    while (app->navigator()->routes().size() > 1) app->navigator()->pop();
    MyWebHelper& downloads = CustomCacheManager::myInstance().webHelper();
    EXPECT_TRUE(spinUntil([&] { return downloads.running() == 0 && downloads.waiting() == 0; }));
    testing_support::settleRequests();
    testing_support::endClientRun(app, service);
  }

  BookDetailResponse comic() {
    auto book = await(DetailsService::to().getBookPriorityCache(sample::ids::kComicBook));
    EXPECT_TRUE(book.has_value());
    return book.value_or(BookDetailResponse{});
  }

  ReadPage* open(const QString& chapterId, std::optional<int> turnWay = std::nullopt) {
    QVariantMap arguments{{"book", QVariant::fromValue(comic())}, {"chapterId", chapterId}};
    if (turnWay) arguments.insert("turnWay", *turnWay);
    app->navigator()->pushNamed(AppRoutes::read, arguments);
    ReadPage* page = nullptr;
    EXPECT_TRUE(spinUntil([&] {
      page = qobject_cast<ReadPage*>(app->navigator()->routes().last()->page());
      return page != nullptr;
    }));
    return page;
  }

  static BodyEntitys& body(ReadPage* page) { return page->body()->manager()->toBuilder()->body; }
  static bool loaded(ReadPage* page) { return body(page).length() > 0; }

  // The file names of the entries: "p01", "(p02,p01)", "tag"...
  static QStringList describe(ReadPage* page) {
    QStringList out;
    const auto name = [](const ObtainingResourcesResponse& f) { return f.fileName.value_or("?").section('.', 0, 0); };
    for (const auto& e : body(page).list()) {
      if (auto* v = dynamic_cast<ImageVerticalBuilder*>(e.get()))
        out << name(v->file);
      else if (auto* two = dynamic_cast<ImageHorizontallyTwoBuilder*>(e.get())) {
        QStringList pair;
        for (const auto& el : two->pair)
          pair << (std::holds_alternative<ObtainingResourcesResponse>(el)
                       ? name(std::get<ObtainingResourcesResponse>(el))
                       : QStringLiteral("tile"));
        out << "(" + pair.join(',') + ")";
      } else if (auto* h = dynamic_cast<ImageHorizontallyBuilder*>(e.get()))
        out << name(h->file);
      else if (auto* t = dynamic_cast<TitleBuilder*>(e.get()))
        out << "title:" + t->title;
      else if (dynamic_cast<Comments*>(e.get()))
        out << "tile";
      else if (dynamic_cast<LockedChapterBuilder*>(e.get()))
        out << "locked";
      else
        out << "tag";
    }
    return out;
  }

  sample::SampleService service;
  MyApp* app = nullptr;
};

TEST_F(ReadPageTest, AScrambledChapterShowsItsPlainPixelsInTheStoredVerticalMode) {
  app->resize(375, 812);
  app->show();
  ReadPage* page = open("100102");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  EXPECT_EQ(page->body()->mode(), ComicMode::vertical);
  EXPECT_EQ(describe(page), QStringList({"title:第2话 暗流", "p01", "p02", "p03", "p04", "tile", "tag"}));
  EXPECT_EQ(page->readController()->chapterName.value(), "第2话 暗流");

  ImageWithRetry* first = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    QList<ImageWithRetry*> views;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* v = qobject_cast<ImageWithRetry*>(w)) views << v;
    for (ImageWithRetry* v : views)
      if (v->cacheKey() == "1001-100102-1" && v->face() == PagePicture::Face::image) first = v;
    return first != nullptr;
  })) <<
      [&] {
        std::string out;
        for (QWidget* w : QApplication::allWidgets())
          if (auto* v = qobject_cast<ImageWithRetry*>(w))
            out += v->cacheKey().toStdString() + " face " + std::to_string(int(v->face())) + " " +
                   std::to_string(v->width()) + "x" + std::to_string(v->height()) + " vis " +
                   std::to_string(v->isVisible()) + "; ";
        return out;
      }();
  sample::Book book;
  sample::Chapter chapter;
  service.catalogue().with([&](sample::CatalogueData& d) {
    book = *d.book(sample::ids::kComicBook);
    chapter = *book.chapter("100102");
  });
  QImage plain;
  ASSERT_TRUE(
      plain.loadFromData(QByteArray::fromStdString(service.media().chapterFiles(book, chapter)->at("p01.png"))));
  EXPECT_LT(comic_test::farPixels(first->shownImage(), plain), 5);
  spinUntil(allImagesShown);
  screenshot(app, "vertical");
}

TEST_F(ReadPageTest, TheBooksTurnWayOverridesTheStoredModeWithoutStoringIt) {
  await(comic::ComicSettingStorage::set(StorageService::to(), std::nullopt, 1, 0));  // vertical, two pages when paging
  ReadPage* page = open("100101", 1);
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  EXPECT_EQ(page->body()->mode(), ComicMode::two);
  // Read right to left: the later page on the left.
  EXPECT_EQ(describe(page), QStringList({"(p02,p01)", "(p04,p03)", "tile", "tag"}));
  if (!qEnvironmentVariableIsEmpty("ORVELLE_SCREENSHOTS")) {
    app->resize(375, 812);
    app->show();
    spinUntil(allImagesShown);
    screenshot(app, "two_page");
  }
  EXPECT_EQ(comic::ComicSettingStorage::load(StorageService::to()).turnPagesWay, 0);
  EXPECT_EQ(StorageService::to().getString(StorageKeys::kComicSettingStorage),
            R"({"single":1,"direction":0,"turnPagesWay":0})");
}

// Turned to landscape, the two pages of a spread are fitted to the height and meet at
// the spine 2 apart, as the two halves of an open book: measured on the pixels painted,
// across the page's height, once both pages stand still with their pictures.
TEST_F(ReadPageTest, InLandscapeTheTwoPagesOfASpreadMeetAtTheSpine) {
  app->resize(375, 812);
  app->show();
  await(comic::ComicSettingStorage::set(StorageService::to(), 1, 1, 1));  // landscape, two pages, paging
  ReadPage* page = open("100101");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  ASSERT_EQ(page->body()->mode(), ComicMode::two);
  ASSERT_TRUE(spinUntil([&] { return app->size() == QSize(812, 375); })) << "turned to landscape";
  // The gallery's pages lie in the window, their pictures in the hidden windows the pages
  // are painted from: the page shown stands still, its two pictures loaded.
  QList<PagePicture*> spread;
  const auto settled = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    spread.clear();
    for (auto* view : app->findChildren<platform::PhotoView*>()) {
      const QRect place(view->mapTo(app, QPoint()), view->size());
      if (!view->isVisible() || !place.intersects(app->rect())) continue;
      if (!app->rect().contains(place)) return false;
      for (auto* picture : view->child()->findChildren<PagePicture*>()) {
        if (picture->face() != PagePicture::Face::image) return false;
        spread << picture;
      }
    }
    return spread.size() == 2;
  };
  ASSERT_TRUE(spinUntil(settled)) << [&] {
    std::string seen;
    for (auto* view : app->findChildren<platform::PhotoView*>()) {
      seen += "page " + std::to_string(view->isVisible()) + " at " + std::to_string(view->mapTo(app, QPoint()).x()) +
              " " + std::to_string(view->width()) + "x" + std::to_string(view->height()) + ":";
      for (auto* picture : view->child()->findChildren<PagePicture*>())
        seen += " face " + std::to_string(int(picture->face())) + " " + picture->errorText().toStdString();
      seen += "; ";
    }
    return seen;
  }();
  const QImage shot = app->grab().toImage();
  screenshot(app, "two_page_landscape");
  const double ratio = shot.devicePixelRatio();
  const int spine = shot.width() / 2;
  for (const double share : {0.25, 0.5, 0.75}) {
    const int y = static_cast<int>(shot.height() * share);
    SCOPED_TRACE(y);
    // The reader's ground lies beside the spread, at the window's left edge; a page's
    // pixels (the sample's pages are tinted at their edges) stand out from it.
    const QColor ground = shot.pixelColor(0, y);
    const auto painted = [&](int x) {
      const QColor c = shot.pixelColor(x, y);
      return std::max({std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                       std::abs(c.blue() - ground.blue())}) > 24;
    };
    int left = spine, right = spine;
    while (left >= 0 && !painted(left)) --left;
    while (right < shot.width() && !painted(right)) ++right;
    ASSERT_GE(left, 0) << "the left page";
    ASSERT_LT(right, shot.width()) << "the right page";
    EXPECT_NEAR((right - left - 1) / ratio, 2, 1)
        << "between the pages at the spine, left page to " << left << ", right page from " << right;
    int outerLeft = 0, outerRight = shot.width() - 1;
    while (!painted(outerLeft)) ++outerLeft;
    while (!painted(outerRight)) --outerRight;
    EXPECT_LT((outerRight - outerLeft) / ratio, app->width() - 40) << "the pages fitted to the height";
    EXPECT_NEAR((outerLeft + outerRight) / 2.0 / ratio, app->width() / 2.0, 2) << "the spread centred";
  }
}

TEST_F(ReadPageTest, AModeChangeRebuildsFromTheCurrentChapterAndStoresTheSetting) {
  ReadPage* page = open("100101");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  ASSERT_EQ(page->body()->mode(), ComicMode::vertical);
  EXPECT_FALSE(page->settings()->update(std::nullopt, std::nullopt, 0));  // the selected card: nothing
  EXPECT_FALSE(StorageService::to().containsKey(StorageKeys::kComicSettingStorage));
  ASSERT_TRUE(page->settings()->update(std::nullopt, std::nullopt, 1));
  EXPECT_EQ(page->body()->mode(), ComicMode::single);
  EXPECT_EQ(describe(page), QStringList({"p01", "p02", "p03", "p04", "tile", "tag"}));
  EXPECT_EQ(page->readController()->dataCache().size(), 1);
  EXPECT_EQ(page->readController()->dataCache().last()->count, 5);
  EXPECT_TRUE(spinUntil([] {
    return StorageService::to().getString(StorageKeys::kComicSettingStorage) ==
           R"({"single":0,"direction":0,"turnPagesWay":1})";
  }));
  // The direction turns the screen but does not rebuild the mode.
  QWidget* view = page->body()->modeView();
  app->resize(375, 812);
  ASSERT_TRUE(page->settings()->update(1, std::nullopt, std::nullopt));
  EXPECT_EQ(page->body()->modeView(), view);
  EXPECT_EQ(app->size(), QSize(812, 375));  // the window turned to landscape
  ASSERT_TRUE(page->settings()->update(0, std::nullopt, std::nullopt));
  EXPECT_EQ(app->size(), QSize(375, 812));
}

// The next chapter asked for before a change of mode lands after it, beside the
// same chapter asked for again by the new mode: it is listed once.
TEST_F(ReadPageTest, AChapterAskedForAcrossAModeChangeIsListedOnce) {
  ReadPage* page = open("100101");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  ReadController* reader = page->readController();
  for (const std::string& listener : service.listeners())
    if (listener.rfind("api", 0) == 0)
      service.setFault(listener, "/portal/obtainingResources", {sample::FaultKind::Stall});
  QCoro::Task<bool> before = reader->skipNext(RefreshType::append);
  ASSERT_TRUE(page->settings()->update(std::nullopt, std::nullopt, 1));
  QCoro::Task<bool> after = reader->skipNext(RefreshType::append);
  service.clearFaults();
  EXPECT_TRUE(await(std::move(before)));
  EXPECT_TRUE(await(std::move(after)));
  // An ask for the chapter after the next may have been answered first and put off
  // until the next one has landed.
  ASSERT_TRUE(spinUntil([&] { return !reader->dataCache().findDataCacheByChapterIndexId(1).empty(); }));
  // The new mode's own load tag may have gone on to the chapter after: each chapter once.
  QList<int> chapters;
  for (int i = 0; i < reader->dataCache().size(); ++i) chapters << reader->dataCache().itemAt(i)->chapterIndex;
  EXPECT_EQ(chapters.mid(0, 2), QList<int>({0, 1}));
  EXPECT_EQ(QSet<int>(chapters.begin(), chapters.end()).size(), chapters.size()) << chapters.size();
}

TEST_F(ReadPageTest, APagedPlaceIsRestoredFromItsSavedPercent) {
  // Four images in single pages: page 3 of 4 entries is 100 %... 75 % names page 3 of count 4 + 1.
  HistoryService::saveChatperReadProcess(sample::ids::kComicBook, "100101", 75, ReadingPlace{1, std::nullopt});
  app->resize(375, 812);
  app->show();
  ReadPage* page = open("100101", 1);
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  auto* direction = page->body()->manager()->activeDirection();
  ASSERT_TRUE(
      spinUntil([&] { return direction->pages()->hasClients() && std::lround(direction->pages()->page()) == 3; }));
  EXPECT_DOUBLE_EQ(page->body()->panelControl()->percent.value(), 75);
}

// The keys turn the pages as the taps do, and scroll the vertical list by a screen less
// a line, or by a line.
TEST_F(ReadPageTest, TheKeysTurnThePagesAndScrollTheList) {
  app->resize(375, 812);
  app->show();
  app->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app));
  ReadPage* page = open("100101", 1);
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  ComicDirection* direction = page->body()->manager()->activeDirection();
  ASSERT_TRUE(spinUntil([&] { return direction->pages()->hasClients(); }));
  const auto at = [&] { return direction->pages()->page(); };
  const struct {
    Qt::Key key;
    double page;
  } turns[] = {{Qt::Key_Right, 1}, {Qt::Key_Space, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_Left, 2}, {Qt::Key_PageUp, 1}};
  for (const auto& t : turns) {
    QTest::keyClick(app->windowHandle(), t.key);
    EXPECT_TRUE(spinUntil([&] { return std::abs(at() - t.page) < 1e-6; }))
        << QKeySequence(t.key).toString().toStdString() << ": at page " << at();
  }
  app->navigator()->pop();

  page = open("100101", 0);
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  direction = page->body()->manager()->activeDirection();
  platform::ScrollController* scroll = direction->scrollController();
  ASSERT_TRUE(spinUntil([&] { return scroll->hasClients() && scroll->position()->maxScrollExtent() > 2000; }));
  const double screen = scroll->position()->viewportExtent();
  const double line = ComicDirection::kKeyLine;
  const struct {
    Qt::Key key;
    double by;
  } scrolls[] = {// A second Page Down first: the way back up stays clear of the top, where the list stops.
                 {Qt::Key_PageDown, screen - line},
                 {Qt::Key_PageDown, screen - line},
                 {Qt::Key_Down, line},
                 {Qt::Key_Up, -line},
                 {Qt::Key_PageUp, -(screen - line)}};
  for (const auto& s : scrolls) {
    const double before = scroll->offset();
    QTest::keyClick(app->windowHandle(), s.key);
    EXPECT_TRUE(spinUntil([&] { return std::abs(scroll->offset() - (before + s.by)) < 0.5; }))
        << QKeySequence(s.key).toString().toStdString() << ": at " << scroll->offset() << " from " << before;
  }
}

TEST_F(ReadPageTest, ARefusedChapterIsMarkedLockedAndShowsItsFilesWithoutATag) {
  app->resize(375, 812);
  app->show();
  const std::string root = service.root("static");
  const std::string files =
      R"([{"url":")" + root +
      R"(comic/image/720x1080-1.png","sort":1,"height":1080,"width":720,"fileName":"p01.png","encType":0,"size":1,"mediaType":0},)" +
      R"({"url":")" + root +
      R"(comic/image/720x1080-2.png","sort":2,"height":1080,"width":720,"fileName":"p02.png","encType":0,"size":1,"mediaType":0}])";
  service.setAnswer("/portal/obtainingResources", sample::canned::envelope(500, files));
  ReadPage* page = open("100101");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  // No load tag after a locked chapter.
  EXPECT_EQ(describe(page), QStringList({"title:第1话 启航", "p01", "p02", "tile"}));
  EXPECT_EQ(page->readController()->chapterList()[0].lockIconStatus, ChapterLock::mustBeBought);
  EXPECT_EQ(page->readController()->dataCache().last()->lockIconStatus, ChapterLock::mustBeBought);
  // Made current, the locked chapter raises the purchase sheet.
  BottomPopUpWidget* popUp = page->findChild<BottomPopUpWidget*>();
  ASSERT_NE(popUp, nullptr);
  EXPECT_TRUE(spinUntil([&] { return popUp->sheetController()->isPanelOpen(); }));
  // In the page's sheet layer, over the reading area and the panels whatever was made first.
  EXPECT_EQ(platform::PageLayers::of(page)->layerOf(popUp), platform::PageLayer::sheet);
  EXPECT_EQ(platform::PageLayers::of(page)->stacking().last(), popUp);

  // The same refusal without files shows the next chapter's locked face in place of its pages.
  service.setAnswer("/portal/obtainingResources", sample::canned::envelope(500, "[]"));
  EXPECT_TRUE(await(page->readController()->skipNext(RefreshType::refresh)));
  EXPECT_EQ(describe(page), QStringList({"title:第2话 暗流", "locked", "tile"}));
  EXPECT_EQ(page->readController()->currentChapterIndex, 1);
  // Its button offers the purchase again once the sheet is gone.
  ASSERT_TRUE(spinUntil([&] { return popUp->sheetController()->isPanelOpen(); }));
  await(popUp->sheetController()->hide());
  ASSERT_FALSE(popUp->sheetController()->isPanelOpen());
  LockedChapterFace* face = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* shown = qobject_cast<LockedChapterFace*>(w); shown && shown->isVisible()) face = shown;
    return face != nullptr;
  }));
  QPushButton* purchase = face->findChild<QPushButton*>();
  ASSERT_NE(purchase, nullptr);
  EXPECT_EQ(purchase->text(), QStringLiteral("购买"));
  purchase->click();
  EXPECT_TRUE(spinUntil([&] { return popUp->sheetController()->isPanelOpen(); }));
}

// Signed out, the paid chapter after a one-page free one is asked for ahead and
// refused until the user signs in: it becomes a lock at its place, with nothing
// loaded past it, and the reader stays. Its sign-in button, or the chapter made
// current by reading on to it, replaces the reader by the sign-in page.
TEST_F(ReadPageTest, SignedOutAChapterRefusedAheadWaitsAsALockThatOpensTheSignIn) {
  await(UserService::setToken(QString()));
  service.catalogue().with([](sample::CatalogueData& d) {
    for (sample::Chapter& chapter : d.book(sample::ids::kComicBook)->chapters) {
      if (chapter.chapterId == "100101") chapter.files.resize(1);
      if (chapter.chapterId == "100102") chapter.price = 20;
    }
  });
  app->resize(375, 812);
  app->show();
  const QStringList withLockAhead{"title:第1话 启航", "p01", "tile", "title:第2话 暗流", "locked", "tile"};
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "its button" : "reached");
    // Guarded: a sign-in opened too early takes the reader away while it is watched.
    QPointer<ReadPage> page = open("100101");
    spinUntil([&] { return !page || describe(page) == withLockAhead; });
    ASSERT_TRUE(page) << "the reader was replaced before the user read anything";
    ASSERT_EQ(describe(page), withLockAhead);
    EXPECT_EQ(app->navigator()->current()->name(), AppRoutes::read);
    EXPECT_EQ(page->readController()->currentChapterIndex, 0);
    if (byButton) {
      LockedChapterFace* face = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* shown = qobject_cast<LockedChapterFace*>(w); shown && shown->isVisible()) face = shown;
        return face != nullptr;
      }));
      QPushButton* signIn = face->findChild<QPushButton*>();
      ASSERT_NE(signIn, nullptr);
      EXPECT_EQ(signIn->text(), QStringLiteral("登录"));
      signIn->click();
    } else {
      // What the list's watchers do once the lock is the entry shown most.
      page->readController()->setCurrentChapterId(1);
    }
    EXPECT_EQ(app->navigator()->current()->name(), AppRoutes::signIn);
    EXPECT_EQ(app->navigator()->routes().size(), 2) << "the sign-in page is in the reader's place";
    app->navigator()->pop();
  }
}

TEST_F(ReadPageTest, TapsInTheLowerThirdScrollForwardAndInTheMiddleToggleThePanel) {
  app->resize(375, 812);
  app->show();
  ReadPage* page = open("100101");
  ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
  auto* direction = page->body()->manager()->activeDirection();
  ASSERT_TRUE(spinUntil([&] {
    return direction->scrollController()->hasClients() &&
           direction->scrollController()->position()->maxScrollExtent() > 800;
  }));
  PanelControl* panel = page->body()->panelControl();
  const double h = page->body()->modeView()->height();
  platform::Clock::advance(1000);
  ASSERT_NE(panel->jump, nullptr);
  ASSERT_FALSE(panel->jump->ifUnderWay());
  panel->onPointerDown({180, h * 0.9});
  panel->onPointerUp({180, h * 0.9}, 375, h);
  ASSERT_TRUE(spinUntil([&] { return direction->scrollController()->offset() > 0.5 * h; }))
      << direction->scrollController()->offset() << " of " << h;
  platform::Clock::advance(1000);
  panel->onPointerDown({180, h / 2});
  panel->onPointerUp({180, h / 2}, 375, h);
  EXPECT_TRUE(panel->panelVisible.value());
  spinUntil([] { return false; }, qEnvironmentVariableIsEmpty("ORVELLE_SCREENSHOTS") ? 0 : 1500);
  screenshot(app, "panel");
}

}  // namespace
