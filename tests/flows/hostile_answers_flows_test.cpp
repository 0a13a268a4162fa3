// The client driven through hostile answers of the service: every field of the
// start-up, catalogue and details answers replaced, one kind of hostility per case
// (sample::canned::Hostile). Whatever comes, the window answers, the person goes on
// once the service answers as it should, and no sanitizer report ends the run.

#include "canned.h"
#include "common/utils/list/view_state.h"
#include "common/widgets/application_bottom_navigation.h"
#include "common/widgets/open_container_wrapper.h"
#include "pages/details/details_page.h"
#include "pages/global/my_app.h"
#include "support/flow/flow_fixture.h"
#include "support/settle_requests.h"

namespace {

using sample::canned::Hostile;

// Asked before the shell shows its tabs (signed in), and by the shell while it waits.
const char* const kStartUp[] = {"/portal/pageConfig",  "/portal/checkUpdate",      "/portal/getUserInfo",
                                "/portal/pullMessage", "/portal/loadLanguageInfo", "/portal/obtainUserCollectsBookIds"};
// The home channels' subjects and the classification page.
const char* const kCatalogue[] = {"/portal/subjectPage", "/portal/rankPage", "/portal/classPage", "/portal/allLabel"};
const char* const kDetails[] = {"/portal/bookDetail", "/portal/recommendByBookId", "/portal/comments"};

class HostileAnswersFlow : public flow::FlowTest, public ::testing::WithParamInterface<Hostile> {
 protected:
  template <size_t N>
  void spoil(const char* const (&paths)[N]) {
    for (const char* path : paths) service.setFilter(path, sample::canned::hostile(GetParam()));
  }
  template <size_t N>
  void mend(const char* const (&paths)[N]) {
    for (const char* path : paths) service.clearFilter(path);
  }
  // Every answer asked for has come and been taken in.
  void settle() { testing_support::settleRequests(); }

  // The shell's tabs, as its bottom bar shows them.
  QList<QPointer<QWidget>> tabs() {
    QList<QPointer<QWidget>> shown;
    for (ApplicationBottomNavigationItemView* item : me().widgets<ApplicationBottomNavigationItemView>())
      if (me().sees(item)) shown << item;
    return shown;
  }

  // The shell has its tabs, though a dialog may lie over them.
  bool shellLoaded() {
    for (ApplicationBottomNavigationItemView* item : me().widgets<ApplicationBottomNavigationItemView>())
      if (item->isVisible()) return true;
    return false;
  }

  // The update check comes a while after start-up; a version of 2^63-1 offers an
  // update, whose dialog lies over the tabs: skipped.
  void skipUpdate() {
    ASSERT_TRUE(
        me().waitUntil([this] { return !service.requestsTo("/portal/checkUpdate").empty(); }, "the update check"));
    settle();
    if (!me().shows("跳过")) return;
    ASSERT_TRUE(me().click("跳过"));
    ASSERT_TRUE(me().waitUntilGone("跳过"));
  }

  OpenContainerWrapper* someCard() {
    for (OpenContainerWrapper* card : window()->findChildren<OpenContainerWrapper*>())
      if (me().sees(card)) return card;
    return nullptr;
  }
};

// The shell shows tabs of what it could read of the configuration, each of which opens,
// or its error face until the configuration mends.
TEST_P(HostileAnswersFlow, StartUpAnswers) {
  spoil(kStartUp);
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true, .tabsExpected = false}));
  ASSERT_TRUE(me().waitUntil([this] { return !tabs().isEmpty() || me().showsFace(ViewState::error); },
                             "the tabs or the error face"));
  settle();
  if (!tabs().isEmpty()) ASSERT_NO_FATAL_FAILURE(skipUpdate());
  me().shot("start-up");
  for (QPointer<QWidget> tab : tabs()) {
    if (!tab) continue;
    me().clickAt(tab->mapTo(window(), tab->rect().center()));
    settle();
  }
  me().shot("tabs");
  mend(kStartUp);
  ASSERT_TRUE(me().waitUntil([this] { return shellLoaded(); }, "the shell's tabs"));
  ASSERT_NO_FATAL_FAILURE(skipUpdate());
  EXPECT_FALSE(tabs().isEmpty());
  settle();
}

// The home channels and the classification page meet hostile catalogue answers; once
// those mend, a book's details page meets hostile details answers and shows the book
// or its error face, never the cover alone.
TEST_P(HostileAnswersFlow, CatalogueAndDetailsAnswers) {
  spoil(kCatalogue);
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  settle();
  me().shot("home");
  ASSERT_TRUE(me().click(flow::icon("window")));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/classify")));
  settle();
  me().shot("classify");
  ASSERT_TRUE(me().click(flow::icon("arrow_back")));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));

  mend(kCatalogue);
  me().drag(QPoint(187, 300), QPoint(187, 700), 20, 16);  // pulled down, the home asks again
  ASSERT_TRUE(me().waitUntil([this] { return someCard() != nullptr; }, "a book card"));
  settle();
  spoil(kDetails);
  OpenContainerWrapper* card = someCard();
  me().clickAt(card->mapTo(window(), card->rect().center()));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/details")));
  auto* page = window()->findChild<DetailsPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(
      me().waitUntil([&] { return page->bottom() || me().showsFace(ViewState::error); }, "the book or the error face"));
  settle();
  me().shot("details");
  ASSERT_TRUE(me().click(flow::icon("arrow_back")));
  ASSERT_TRUE(me().waitForRoute(QStringLiteral("/application")));
  mend(kDetails);
  settle();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileAnswersFlow, ::testing::ValuesIn(sample::canned::hostileKinds()),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           return sample::canned::hostileName(info.param);
                         });

}  // namespace
