/*
 * Checks comic search from the typed letter to the result list, mostly by counting and reading the
 * requests that reach a sample service. Text set on the controller's watched query leads, after a
 * pause, to a suggestion request; a chosen word goes to a paged search with an encrypted keyword.
 * The page tests drive the same controller through real widgets and input events. Hot words are
 * obtained through static calls and kept between them, so their request counts depend on what was
 * fetched earlier in the same test.
 */
#include "pages/scout/comic_search_page.h"
#include "pages/scout/scout_controller.h"

#include "catalogue.h"
#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/services/account_fixture.h"
#include "common/utils/tools/aes_utils.h"
#include "common/widgets/futuer_icon_button.h"
#include "common/widgets/tap_label.h"
#include "platform/services.h"
#include "support/rendering.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <future>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

// The pieces joined together give back the text unchanged, and the flag marks a match. Matching
// ignores case and goes on after the end of the last match: "aaa" with "aa" gives one match and a
// plain "a", not two overlapping ones. An empty query matches nothing and returns the text as one
// piece.
TEST(HighlightKeyword, MarksNonOverlappingMatchesInTheTextsOwnLetters) {
  using P = HighlightPiece;
  struct Case {
    QString text, query;
    QList<P> pieces;
  };
  const Case cases[] = {
      {"Star star", "star", {P{"Star", true}, P{" ", false}, P{"star", true}}},
      {"夜航星港", "星港", {P{"夜航", false}, P{"星港", true}}},
      {"aaaa", "aa", {P{"aa", true}, P{"aa", true}}},
      {"aaa", "aa", {P{"aa", true}, P{"a", false}}},
      {"abc", "", {P{"abc", false}}},
      {"abc", "x", {P{"abc", false}}},
      {"ab", "abc", {P{"ab", false}}},
      // Markup in server text stays text: nothing here is interpreted.
      {"<b>星</b>", "星", {P{"<b>", false}, P{"星", true}, P{"</b>", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(highlightKeyword(c.text, c.query), c.pieces) << c.text.toStdString();
}

class ScoutTest : public AccountTest {
 protected:
  // The service and account are set up before the controller exists, and onInit() is called by
  // hand before any test uses it.
  void SetUp() override {
    AccountTest::SetUp();
    controller = std::make_unique<ScoutController>();
    controller->onInit();
  }
  void TearDown() override {
    // The page was built on a reference to the controller, so it has to go first; the controller
    // in turn goes before the base fixture is taken down.
    page.reset();
    controller.reset();
    AccountTest::TearDown();
  }

  // Lists the words asked for so far, in request order and since the start of the test. The query
  // is decoded first, so Chinese words compare as plain UTF-8. Every suggestion request must carry
  // keyWord, as the lookup is dereferenced directly.
  std::vector<std::string> suggestionWords() const {
    std::vector<std::string> words;
    for (const auto& r : service.requestsTo("/portal/suggestion")) {
      httplib::Params params;
      httplib::detail::parse_query_text(r.query, params);
      words.push_back(params.find("keyWord")->second);
    }
    return words;
  }

  std::unique_ptr<ScoutController> controller;
  std::unique_ptr<ComicSearchPage> page;
};

TEST_F(ScoutTest, SuggestionsWaitForAPauseInTyping) {
  // Three keys inside the pause: one request, for the whole text.
  for (const char* text : {"青", "青石", "青石记"}) controller->watchedQuery().set(QString::fromUtf8(text));
  // Creating the spy after the typing loses nothing: the event loop has not run since the first
  // key, so no answer can have been delivered yet.
  QSignalSpy arrived(controller.get(), &ScoutController::suggestionsChanged);
  ASSERT_TRUE(arrived.wait(5000));
  EXPECT_EQ(suggestionWords(), std::vector<std::string>{"青石记"});
  EXPECT_EQ(controller->suggestionState(), 1);
  EXPECT_EQ(controller->suggestionList(), QStringList{"青石记"});

  // A pause after each key: one request each.
  for (const char* text : {"星", "星港"}) {
    // Waiting for the answer before the next key lets the pause run out, so each text gets a
    // request of its own. The final list still starts with the word from the first part.
    controller->watchedQuery().set(QString::fromUtf8(text));
    ASSERT_TRUE(arrived.wait(5000));
  }
  EXPECT_EQ(suggestionWords(), (std::vector<std::string>{"青石记", "星", "星港"}));
}

TEST_F(ScoutTest, AnAnswerForAnEarlierWordNeverReplacesTheNewerOne) {
  // The answer for the earlier word is held back until the newer one has been shown.
  std::promise<void> release;
  // A shared future can be copied into the filter. If an assertion ends the test early, destroying
  // the promise also makes the future ready, so a waiting filter is let go.
  std::shared_future<void> released = release.get_future().share();
  service.setFilter("/portal/suggestion", [released](const std::string& body) {
    // Tells the answers apart by content: this title is in the answer for the earlier word and not
    // in the one for the newer word, so only the earlier is held.
    if (body.find("青石记") != std::string::npos) released.wait();
    return body;
  });
  // Started but not awaited, since its answer can't come yet. The wait below makes sure this
  // request has reached the service before the newer one is sent.
  QCoro::Task<> earlier = controller->suggestion(QStringLiteral("青"));
  ASSERT_TRUE(waitForRequests("/portal/suggestion"));
  await(controller->suggestion(QStringLiteral("星港")));
  EXPECT_EQ(controller->suggestionList(), QStringList{"星港漫游"});
  // Must come before the await, which would otherwise wait for an answer that is still held. Once
  // the task is done the late answer has been handled, so the unchanged list shows it was dropped.
  release.set_value();
  await(std::move(earlier));
  EXPECT_EQ(controller->suggestionList(), QStringList{"星港漫游"});
}

TEST_F(ScoutTest, ResultsSendTheKeywordEncryptedTenAPage) {
  // rest() loads page 1 and onLoadMore() the next one, with the keyword remembered between them.
  // Page numbers start at 1, hence the index plus one below.
  await(controller->rest(QStringLiteral("青")));
  await(controller->pullRefresherOrdinaryController()->onLoadMore());
  const auto requests = service.requestsTo("/portal/searchNew");
  ASSERT_EQ(requests.size(), 2u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto body = nlohmann::json::parse(requests[i].body);
    EXPECT_EQ(body["pageSize"], 10);
    EXPECT_EQ(body["pageNum"], int(i) + 1);
    // Comparing with a second encryption works only while equal text gives equal output; a random
    // part in the result would break this check.
    EXPECT_EQ(body["keyWord"], AesUtils::encrypt(QStringLiteral("青")).toStdString());
    // Looks through the raw body, so the plain keyword under any other key would be noticed as
    // well.
    EXPECT_EQ(requests[i].body.find("青"), std::string::npos);
  }
  EXPECT_EQ(controller->pullRefresherOrdinaryController()->viewState(), ViewState::content);
}

TEST_F(ScoutTest, HotWordsAreFetchedOnceAnAnswerHasWords) {
  // Empties the word list but leaves the rest of the answer intact, so the call succeeds with
  // nothing in it. Such an answer must not be remembered.
  service.setFilter("/portal/hotWords", [](const std::string& body) {
    auto json = nlohmann::json::parse(body);
    json["data"]["hotWords"] = nlohmann::json::array();
    return json.dump();
  });
  EXPECT_TRUE(await(HotWords::obtainHotWords()).isEmpty());
  service.clearAnswers();
  const QStringList words = await(HotWords::obtainHotWords());
  EXPECT_EQ(words.value(0), QStringLiteral("星港漫游"));
  // Served from the remembered words: the empty answer and the first full one make the two
  // requests, and this call adds none.
  EXPECT_EQ(await(HotWords::obtainHotWords()), words);
  EXPECT_EQ(service.requestsTo("/portal/hotWords").size(), 2u);
}

TEST_F(ScoutTest, ThePageTypesSuggestsAndSearches) {
  page = std::make_unique<ComicSearchPage>(*controller);
  page->resize(375, 812);
  page->show();
  // Opening shows the hot words.
  ASSERT_TRUE(spinUntil([&] { return page->hotWordChips().size() == 7; }));
  EXPECT_TRUE(page->showsHotWords());
  testing_support::saveShot(page.get(), QStringLiteral("search_hot"));

  // Typed through the input method, as Chinese text is.
  page->field()->setFocus();
  // A commit string reaches the field without key events, so the page has to react to the text
  // itself and not to key presses.
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("星"));
  QCoreApplication::sendEvent(page->field(), &typed);
  EXPECT_FALSE(page->showsHotWords());
  ASSERT_TRUE(spinUntil([&] { return !page->suggestionRows().isEmpty(); }));
  QWidget* row = page->suggestionRows().front();
  // The row's accessible name holds the whole suggestion, which is what the field and the search
  // must receive after the click.
  const QString chosen = row->accessibleName();
  EXPECT_TRUE(chosen.contains(QStringLiteral("星")));
  testing_support::saveShot(page.get(), QStringLiteral("search_suggest"));

  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(page->field()->text(), chosen);
  EXPECT_TRUE(page->showsResults());
  ASSERT_TRUE(
      spinUntil([&] { return controller->pullRefresherOrdinaryController()->viewState() == ViewState::content; }));
  EXPECT_EQ(controller->searchText(), chosen);
  testing_support::saveShot(page.get(), QStringLiteral("search_results"));

  // Emptied, the field shows the known hot words again without asking.
  page->field()->clear();
  // Sent by hand because the field may have kept its focus, in which case setFocus() would produce
  // no event.
  QFocusEvent focus(QEvent::FocusIn);
  QCoreApplication::sendEvent(page->field(), &focus);
  EXPECT_TRUE(page->showsHotWords());
  // Lets outstanding requests finish, so that a second hot word request would be in the count.
  settleRequests();
  EXPECT_EQ(service.requestsTo("/portal/hotWords").size(), 1u);
  // A hot word searches at once.
  ASSERT_TRUE(spinUntil([&] { return page->hotWordChips().size() == 7; }));
  // The chips are taken anew after the wait, as those from the opening may have been replaced.
  // This search is the second, after the one from the suggestion row.
  TapLabel* chip = page->hotWordChips().front();
  QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_EQ(page->field()->text(), chip->text());
  ASSERT_TRUE(spinUntil([&] { return service.requestsTo("/portal/searchNew").size() == 2; }));
}

TEST_F(ScoutTest, AHotWordLongerThanTheRowIsCutInsideItAndAnEmptyWordMakesNoChip) {
  QStringList words;
  // Reads the service's own words, so the expected chip count and the longest word follow the
  // sample data.
  service.catalogue().with([&](sample::CatalogueData& d) {
    for (const std::string& w : d.hotWords) words << QString::fromStdString(w);
  });
  ASSERT_TRUE(words.contains(QString())) << "the service sends an empty word";
  // The iterator points into `words`, so the list must stay unchanged for the rest of the test.
  const auto longest = std::max_element(words.begin(), words.end(),
                                        [](const QString& a, const QString& b) { return a.size() < b.size(); });
  ASSERT_EQ(longest->size(), 50);
  page = std::make_unique<ComicSearchPage>(*controller);
  page->resize(375, 812);
  page->show();
  // The chips, shown and laid out in their rows.
  ASSERT_TRUE(spinUntil([&] {
    const QList<TapLabel*> chips = page->hotWordChips();
    // One chip fewer than words, for the empty one. Visibility is awaited too, because the
    // geometry below means nothing for chips not yet shown.
    return chips.size() == words.size() - 1 &&
           std::all_of(chips.begin(), chips.end(), [](TapLabel* chip) { return chip->isVisible(); });
  }));
  testing_support::runPendingSteps();
  testing_support::saveShot(page.get(), QStringLiteral("search_hot_long"));
  for (TapLabel* chip : page->hotWordChips()) {
    EXPECT_FALSE(chip->text().trimmed().isEmpty());
    // Brings the chip into page coordinates, since its own position is relative to its parent.
    // QRect::right() is left plus width minus one, so in a page 375 wide the last allowed value is
    // 374.
    const QRect place(chip->mapTo(page.get(), QPoint()), chip->size());
    EXPECT_GE(place.left(), 0) << chip->text().toStdString();
    EXPECT_LE(place.right(), page->width() - 1) << chip->text().toStdString();
    EXPECT_LE(chip->fontMetrics().horizontalAdvance(chip->shownText()), chip->contentsRect().width())
        << chip->text().toStdString();
    if (chip->text() == *longest) {
      // The cut text ends in an ellipsis, and more than 10 characters must remain so that cutting
      // far too early fails as well. The other chips have to show their text in full.
      EXPECT_TRUE(chip->shownText().endsWith(QChar(0x2026))) << chip->shownText().toStdString();
      EXPECT_GT(chip->shownText().size(), 10) << "the row's width is used";
    } else {
      EXPECT_EQ(chip->shownText(), chip->text());
    }
  }
  // The page is still as wide as the window: the long word did not push it.
  EXPECT_LE(page->minimumSizeHint().width(), 375);
  // A tap on the cut chip searches for the whole word.
  for (TapLabel* chip : page->hotWordChips())
    if (chip->text() == *longest) QTest::mouseClick(chip, Qt::LeftButton);
  // The field receives all 50 characters, not the shortened text with its ellipsis.
  EXPECT_EQ(page->field()->text(), *longest);
}

}  // namespace
