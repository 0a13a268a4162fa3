/*
 * Tests the details page of a book, from the rules behind its chapter strip up to whole pages
 * opened through the navigator. The rule tests turn a window of cards into short strings and
 * compare lists. The page tests push a page, wait for its bottom bar, then click widgets or change
 * the book's shared state or the sample catalogue, and read the outcome from widgets, pushed
 * routes and received requests. Answers and layouts arrive later, so many checks spin until they
 * hold. Deferred deletes are delivered before widgets are looked up, because a replaced widget can
 * still be found until then.
 */
#include "pages/details/chapter_card.h"
#include "pages/details/details_bottom.h"
#include "pages/details/details_bottom_rules.h"
#include "pages/details/details_controller.h"
#include "pages/details/details_page.h"
#include "pages/details/details_style.h"
#include "pages/details/widget/recommendations_block.h"

#include "pages/comment/widget/replise_message_widget.h"

#include "common/services/account_fixture.h"
#include "common/services/details_service.h"
#include "common/utils/player/player_manager.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/network_image_loader.h"
#include "common/widgets/open_container_wrapper.h"
#include "data/service/database/local_database.h"
#include "pages/global/page_plugins.h"
#include "platform/clock.h"
#include "support/rendering.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using account_testing::AccountTest;
using testing_support::await;
using testing_support::spinUntil;

// "" for an empty position, "N" for a chapter card (with "*" when filled and "+" for the
// wide margin), "更多>>+" for the more card.
QStringList strip(int count, int current) {
  QStringList out;
  for (const ChapterCardSlot& s : DetailsBottomRules::window(count, current)) {
    // Empty positions stay in the list as empty strings, so a comparison also checks how many
    // positions the window has.
    if (s.kind == ChapterCardSlot::Kind::empty) {
      out << QString();
      continue;
    }
    // Both marks can stand on one card: the only chapter of a book, if it is current, would read
    // "1*+" with the wide margin.
    out << s.label + (s.current ? QStringLiteral("*") : QString()) +
               (s.rightMargin == 65 ? QStringLiteral("+") : QString());
  }
  return out;
}

// from and to are chapter numbers counted from 1 and both included, while current is an index from
// 0. So cardTitles(8, 26, 10) gives 19 labels, with the mark on "11*".
QStringList cardTitles(int from, int to, int current = -1, bool lastWide = false) {
  QStringList out;
  for (int n = from; n <= to; ++n) {
    out << QString::number(n) + (n - 1 == current ? QStringLiteral("*") : QString()) +
               (lastWide && n == to ? QStringLiteral("+") : QString());
  }
  return out;
}

// A strip has 20 positions. A shorter list is filled up with empty ones, and a full one is
// returned as it is.
QStringList pad(QStringList list) {
  while (list.size() < 20) list << QString();
  return list;
}

TEST(DetailsBottomRules, TheStripKeepsTheCurrentChapterFourthOnceItIsPastTheFirstThree) {
  struct Case {
    int count, current;
    QStringList expected;
  };
  // The window starts three chapters before the current one, but not before the first. Index 10 is
  // chapter 11, so the strip runs from 8 and shows 11 fourth. Of 100 chapters 19 fit beside the
  // more card, while 20 chapters fill all positions without it. Near the end, index 97 leaves
  // chapters 95 to 100 and 14 empty positions.
  const Case cases[] = {
      {5, 0, pad(cardTitles(1, 5, 0, true))},
      {100, 0, cardTitles(1, 19, 0) << QStringLiteral("更多>>+")},
      {100, 10, cardTitles(8, 26, 10) << QStringLiteral("更多>>+")},
      {100, 97, pad(cardTitles(95, 100, 97, true))},
      {20, 0, cardTitles(1, 20, 0, true)},
      {100, 3, cardTitles(1, 19, 3) << QStringLiteral("更多>>+")},
      {100, 4, cardTitles(2, 20, 4) << QStringLiteral("更多>>+")},
      // Unknown current chapter: the window starts at the first, nothing is filled.
      {5, -1, pad(cardTitles(1, 5, -1, true))},
      {0, 0, pad({})},
  };
  for (const Case& c : cases) EXPECT_EQ(strip(c.count, c.current), c.expected) << c.count << " " << c.current;
}

TEST(DetailsBottomRules, TheReadButtonNeverReadsChapterZero) {
  struct Case {
    ReadButtonMode mode;
    int count, current;
    const char* label;
    std::optional<int> index;
  };
  // A current index outside the book falls back to the first chapter: 12 of 10 reads 第1章 and opens
  // index 0. With no chapters there is no index at all, and the label becomes 继续 even in the mode
  // that shows chapter numbers.
  const Case cases[] = {
      {ReadButtonMode::chapterNumber, 10, 4, "第5章", 4},
      {ReadButtonMode::goOn, 10, 4, "继续", 4},
      {ReadButtonMode::chapterNumber, 10, -1, "第1章", 0},
      {ReadButtonMode::chapterNumber, 10, 12, "第1章", 0},
      {ReadButtonMode::chapterNumber, 0, -1, "继续", std::nullopt},
      {ReadButtonMode::chapterNumber, 0, 0, "继续", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetailsBottomRules::readLabel(c.mode, c.count, c.current), QString::fromUtf8(c.label));
    EXPECT_EQ(DetailsBottomRules::readIndex(c.count, c.current), c.index);
  }
}

// Takes the player's place in the services and writes down what it was asked to play instead of
// playing it.
class RecordingPlayer : public PlayerManager {
 public:
  QCoro::Task<> initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap) override {
    // Nothing is awaited before this line, so the start is on record as soon as the call has run,
    // and a test can read it right after its click.
    starts.push_back({handlerIndex, chapterIndex});
    co_return;
  }
  std::vector<std::pair<int, int>> starts;
};

// Sets up what a whole page needs: plugins, a database and the services, with the player replaced
// by the recording one.
class DetailsPageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    PagePlugins::install();
    // GoogleTest makes a new fixture for each test, and dir is a member of it, so no test sees
    // another's database.
    await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  // The order matters. Requests settle while the pages they may answer to still exist, then the
  // pages are popped and really deleted, and the database is closed only after that, so a page's
  // destructor still finds it open. The base fixture comes down last.
  void TearDown() override {
    settleRequests();
    while (navigator->canPop()) navigator->pop();
    // deleteLater waits for control to return to the event loop, which does not happen here by
    // itself. Asking for this event type by name carries the deletions out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    await(LocalDatabase::close());
    AccountTest::TearDown();
  }
  void putServices() override {
    AccountTest::putServices();
    // Registered under the base type, which is the one looked up by the code under test. The
    // services own the player and the fixture keeps a plain pointer. The cast is valid because the
    // object was created as a RecordingPlayer in this same statement.
    player = &static_cast<RecordingPlayer&>(
        platform::Services::put<PlayerManager>(std::unique_ptr<PlayerManager>(new RecordingPlayer)));
    platform::Services::put(std::make_unique<DetailsService>());
  }

  // Opens the details page as a card does and waits for the book.
  DetailsPage* open(const QString& bookId) {
    // The builder captures bookId by value, because it is kept in the route and may run after this
    // call's argument is gone.
    navigator->push(platform::RoutePage{QString(AppRoutes::details),
                                        [bookId](const platform::Route&) -> QWidget* {
                                          DetailsService& details = DetailsService::to();
                                          return new DetailsPage(
                                              new DetailsController(details, CommentService::to(), UserService::to(),
                                                                    bookId, QStringLiteral("/no/cover.png")),
                                              details);
                                        },
                                        nullptr},
                    {});
    auto* page = qobject_cast<DetailsPage*>(navigator->current()->page());
    window->show();
    // bottom is null until the book has come. The check is EXPECT and not ASSERT because a fatal
    // assertion needs a function that returns void.
    EXPECT_TRUE(spinUntil([&] { return page->bottom() != nullptr; }));
    return page;
  }

  // The name and the type both have to match: an object with the right name that is not a T is
  // left out. Hidden widgets are included, which is why shown exists beside it.
  template <typename T = QWidget>
  static QList<T*> named(QWidget* root, const char* name) {
    // Blocks replaced by a rebuild are gone first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return root->findChildren<T*>(QString::fromLatin1(name));
  }
  // The blocks of that name the page shows (the body keeps its blocks and hides those a book lacks).
  static QList<QWidget*> shown(QWidget* root, const char* name) {
    QList<QWidget*> list = named(root, name);
    // isVisibleTo asks whether the widget would be seen if root were, so the answer does not
    // depend on the window being on screen.
    list.removeIf([root](QWidget* w) { return !w->isVisibleTo(root); });
    return list;
  }

  // Removed with the fixture, after TearDown has closed the database file inside it.
  QTemporaryDir dir;
  RecordingPlayer* player = nullptr;
};

TEST_F(DetailsPageTest, ShowsTheBookAndItsBlocks) {
  // The catalogue is changed before the page opens, so the first load already brings nine styles
  // and the status. Of the nine, seven become tags, and status "3" shows no status text.
  service.catalogue().with([](sample::CatalogueData& d) {
    sample::Book* b = d.book(sample::ids::kComicBook);
    b->styles.clear();
    for (int i = 1; i <= 9; ++i) b->styles.push_back({i, "风格" + std::to_string(i)});
    b->bookStatus = "3";
  });
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kComicBook));
  QWidget* body = page->body();
  EXPECT_EQ(named(body, "StyleTag").size(), 7);
  EXPECT_TRUE(shown(body, "StatusText").isEmpty());
  // The expected count is read from the loaded book rather than written out, so the sample book
  // may gain chapters without breaking the test.
  const int chapters = int(page->controller().state()->book().chapterInfos.size());
  ASSERT_EQ(named<QLabel>(body, "ChapterCount").size(), 1);
  EXPECT_EQ(named<QLabel>(body, "ChapterCount")[0]->text(), QStringLiteral("共%1章").arg(chapters));
  // A comic is not listened to.
  EXPECT_TRUE(shown(body, "ListenButton").isEmpty());
  // Recommendations of the same type arrive.
  ASSERT_TRUE(
      spinUntil([&] { return !named(body, "RecommendHeading").isEmpty() || !named(body, "ReadNow").isEmpty(); }));
  // Comments: the heading with the total; "更多" only above three.
  ASSERT_TRUE(spinUntil([&] { return !named(body, "CommentHeading").isEmpty(); }));
  // A missing total counts as 0, which expects no link to further comments, as does a total of
  // exactly 3.
  const qint64 total = page->controller().comments().total.value_or(0);
  EXPECT_EQ(shown(body, "CommentMore").size(), total > 3 ? 1 : 0);
  // The covers load in the background. Waiting for the loader keeps half-loaded images out of the
  // saved picture.
  ASSERT_TRUE(spinUntil([] { return NetworkImageLoader::instance().isIdle(); }));
  testing_support::saveShot(window.get(), QStringLiteral("details"));
  EXPECT_EQ(page->downloadButton()->isVisibleTo(page), true);
}

// The recommendations as answers change them: the cards of books still recommended
// stay, another book gets a new card; none shows "readNow" over the cover for a comic only.
TEST_F(DetailsPageTest, RecommendationsKeepTheCardsOfTheBooksStillRecommended) {
  // The block is tested by itself on a bare host, without page or navigator. The host owns it and
  // deletes it at the end of the test.
  QWidget host;
  host.resize(details_style::kPhoneWidth, 800);
  auto* block = new RecommendationsBlock(&host);
  const auto book = [](const char* id) {
    return ClassPage{.cover = QString(), .bookId = QString::fromLatin1(id), .title = QString::fromLatin1(id)};
  };
  // update may leave dropped cards waiting for deletion, so they are cleared out before the cards
  // are counted.
  const auto cards = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return block->findChildren<OpenContainerWrapper*>();
  };
  const auto ids = [&] {
    QStringList out;
    for (OpenContainerWrapper* card : cards()) out << card->card().bookId;
    return out;
  };
  // The host is not shown in this test, so isVisible would be false for every part. Visibility is
  // asked relative to the block instead, and a part that does not exist counts as not visible.
  const auto visible = [&](const char* name) {
    auto* part = block->findChild<QWidget*>(QString::fromLatin1(name));
    return part && part->isVisibleTo(block);
  };
  BookDetailResponse comic;
  comic.bookType = QStringLiteral("1");
  comic.bookCover = QString();
  BookDetailResponse novel;
  novel.bookType = QStringLiteral("2");

  block->update({book("a"), book("b")}, comic);
  ASSERT_EQ(ids(), (QStringList{"a", "b"}));
  // Kept to recognise the card of book "a" after the next update: the same pointer has to turn up
  // again, not just a card with the same id.
  OpenContainerWrapper* kept = cards()[0];
  EXPECT_TRUE(visible("RecommendHeading"));

  block->update({book("a"), book("c")}, comic);
  ASSERT_EQ(cards().size(), 2);
  EXPECT_TRUE(cards().contains(kept));
  const QStringList now = ids();
  // Compared as sets, because findChildren follows the object tree and not the places on screen.
  EXPECT_EQ(QSet<QString>(now.begin(), now.end()), (QSet<QString>{"a", "c"}));

  // With nothing to recommend the heading goes. A comic then shows ReadNow in its place, and the
  // novel below shows neither.
  block->update({}, comic);
  EXPECT_TRUE(cards().isEmpty());
  EXPECT_FALSE(visible("RecommendHeading"));
  EXPECT_TRUE(visible("ReadNow"));

  block->update({}, novel);
  EXPECT_FALSE(visible("RecommendHeading"));
  EXPECT_FALSE(visible("ReadNow"));
}

// A book as real servers send it: title and author of 80 characters, nine styles.
class LongTextDetailsTest : public DetailsPageTest {
 protected:
  // Opens the page once for the tests of this class and waits for the recommendations too, because
  // blocks that arrive later could still move the ones measured.
  void SetUp() override {
    DetailsPageTest::SetUp();
    page = open(QString::fromLatin1(sample::ids::kLongTextBook));
    body = page->body();
    const BookDetailResponse& book = page->controller().state()->book();
    // These sizes are what makes the tests mean something: a shorter title might fit without being
    // cut. A fatal failure here makes GoogleTest skip the test body.
    ASSERT_EQ(book.title.value_or(QString()).size(), 80);
    ASSERT_EQ(book.styles2.size(), 9);
    // The blocks built once the book came are shown, and the recommendations below them have come.
    ASSERT_TRUE(spinUntil([&] {
      return !shown(body, "Title").isEmpty() && !shown(body, "StatusText").isEmpty() &&
             (!named(body, "RecommendHeading").isEmpty() || !named(body, "ReadNow").isEmpty());
    }));
    testing_support::runPendingSteps();
    testing_support::saveShot(window.get(), QStringLiteral("details-long-texts"));
  }

  DetailsPage* page = nullptr;
  QWidget* body = nullptr;
};

TEST_F(LongTextDetailsTest, TheTitleAndAuthorAreCutWithAnEllipsisInsideTheirBoxes) {
  // Every line painted fits its label's box and the last one ends with "…".
  const auto cutInside = [](const ElidedLabel* label, int lines, const char* what) {
    const QStringList shown = label->shownLines();
    // An ASSERT in a lambda leaves just the lambda, so a wrong line count for one label does not
    // stop the checks of the others.
    ASSERT_EQ(shown.size(), lines) << what;
    EXPECT_TRUE(shown.back().endsWith(QChar(0x2026))) << what << ": " << shown.back().toStdString();
    for (const QString& line : shown)
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << what;
    // The box has to be as high as all its lines together, otherwise the painted text would be cut
    // at the bottom even though each line fits in width.
    EXPECT_GE(label->contentsRect().height(), lines * label->fontMetrics().height()) << what << " is clipped";
  };
  const QList<ElidedLabel*> titles = named<ElidedLabel>(body, "Title");
  const QList<ElidedLabel*> authors = named<ElidedLabel>(body, "Author");
  // The collapsed title belongs to the bar, so it is looked up from the page and not from the
  // body.
  auto* barTitle = page->findChild<ElidedLabel*>(QStringLiteral("BarTitle"));
  ASSERT_EQ(titles.size(), 1);
  ASSERT_EQ(authors.size(), 1);
  ASSERT_NE(barTitle, nullptr);
  cutInside(titles[0], details_style::kTitleLines, "the title");
  cutInside(authors[0], 1, "the author");
  cutInside(barTitle, 1, "the collapsed title");
  EXPECT_EQ(barTitle->width(), details_style::kBarTitleWidth);
  // The author keeps to its share of the row, beside the chapter count.
  ASSERT_EQ(named<QLabel>(body, "ChapterCount").size(), 1);
  QWidget* count = named<QLabel>(body, "ChapterCount")[0];
  QWidget* block = authors[0]->parentWidget();
  // Author and chapter count are both mapped into the block, so that their edges can be compared
  // directly.
  const QRect author(authors[0]->mapTo(block, QPoint()), authors[0]->size());
  // At least 10 pixels stay free at the right, and on the left the author begins no earlier than
  // the first pixel after the count.
  EXPECT_LE(author.right(), block->width() - 10);
  EXPECT_GE(author.left(), count->mapTo(block, QPoint()).x() + count->width());
}

TEST_F(LongTextDetailsTest, TheStyleTagsWrapIntoWholeRowsAboveTheStatus) {
  // Seven chips, each whole, none over another, all above the status row.
  const QList<QLabel*> tags = named<QLabel>(body, "StyleTag");
  ASSERT_EQ(tags.size(), details_style::kMaxStyleTags);
  // The chips sit in a box of their own inside the block, while the status row lies outside that
  // box. All positions are therefore taken in the block's coordinates.
  QWidget* tagsBox = tags[0]->parentWidget();
  QWidget* block = tagsBox->parentWidget();
  const QList<QWidget*> status = shown(body, "StatusText");
  ASSERT_EQ(status.size(), 1);
  const int statusTop = status[0]->mapTo(block, QPoint()).y();
  // Collects the distinct top edges. Chips of one row share theirs, so the size of the set is the
  // number of rows.
  QSet<int> rows;
  for (int i = 0; i < tags.size(); ++i) {
    const QRect tag(tags[i]->mapTo(block, QPoint()), tags[i]->size());
    rows.insert(tag.top());
    EXPECT_TRUE(tags[i]->isVisible()) << "chip " << i;
    EXPECT_GE(tag.width(), tags[i]->sizeHint().width()) << "chip " << i << " is cut";
    EXPECT_TRUE(QRect(tagsBox->mapTo(block, QPoint()), tagsBox->size()).contains(tag)) << "chip " << i;
    EXPECT_LE(tag.bottom(), statusTop) << "chip " << i << " lies over the status";
    EXPECT_LE(tag.right(), block->width() - 10) << "chip " << i;
    // Comparing a chip with those before it covers each pair once and keeps it from being compared
    // with itself.
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(tag.intersects(QRect(tags[j]->mapTo(block, QPoint()), tags[j]->size())))
          << "chips " << j << " and " << i;
  }
  EXPECT_GE(rows.size(), 2);
}

TEST_F(DetailsPageTest, ShelfButtonCollectsAndUncollectsAndTwoPagesOfOneBookShareIt) {
  signIn();
  const QString id = QString::fromLatin1(sample::ids::kNovelBook);
  // Both pages are opened with the same id and share the state of that book, which has to outlive
  // the page closed first.
  DetailsPage* lower = open(id);
  EXPECT_EQ(lower->shelfButton()->text(), QStringLiteral("加入书架"));
  // The same book again above it (reached through recommendations), then closed.
  DetailsPage* upper = open(id);
  upper->shelfButton()->click();
  ASSERT_TRUE(spinUntil([&] { return upper->shelfButton()->text() == QStringLiteral("移除书架"); }));
  navigator->pop();
  // The upper page is really destroyed here, so whatever it gives up on closing has happened
  // before the lower page is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(spinUntil([&] { return navigator->current()->page() == lower; }));
  // This button was not clicked, so its new text can only have come through the shared state.
  EXPECT_EQ(lower->shelfButton()->text(), QStringLiteral("移除书架"));
  // The lower page still works: its shelf button reaches the book's state.
  lower->shelfButton()->click();
  ASSERT_TRUE(spinUntil([&] { return lower->shelfButton()->text() == QStringLiteral("加入书架"); }));
  EXPECT_FALSE(CollectionService::to().ifContains(id));
}

TEST_F(DetailsPageTest, AStyleTagReplacesThePageByClassificationOnThatStyle) {
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kComicBook));
  // Copied rather than referenced, because the click replaces the page whose book it comes from.
  const StyleType style = page->controller().state()->book().styles2.value(0);
  auto tags = named<QLabel>(page->body(), "StyleTag");
  ASSERT_FALSE(tags.isEmpty());
  QTest::mouseClick(tags[0], Qt::LeftButton);
  ASSERT_EQ(pushed.names.back(), QString(AppRoutes::classify));
  EXPECT_EQ(pushed.arguments.back(), (QVariantMap{{"styleNo", QString::number(style.styleNo.value_or(-1))},
                                                  {"styleName", style.styleName.value_or(QString())}}));
  EXPECT_EQ(navigator->routes().size(), 1);  // the details page was replaced
}

// A reload of the book with other styles: the chips it had show the new styles (and
// open them), the chips it lacked are added, and the block is laid out again above the
// status row.
TEST_F(DetailsPageTest, AReloadedBookShowsItsNewStylesOnTheChipsItHad) {
  const QString id = QString::fromLatin1(sample::ids::kComicBook);
  // Styles are numbered from 101 in both loads and differ only in name, so the name in the pushed
  // arguments tells a refreshed chip from a stale one.
  const auto setStyles = [&](int count, const std::string& name) {
    service.catalogue().with([&](sample::CatalogueData& d) {
      sample::Book* b = d.book(sample::ids::kComicBook);
      b->styles.clear();
      for (int i = 1; i <= count; ++i) b->styles.push_back({100 + i, name + std::to_string(i)});
    });
  };
  setStyles(2, "风格");
  DetailsPage* page = open(id);
  const QList<QLabel*> before = named<QLabel>(page->body(), "StyleTag");
  ASSERT_EQ(before.size(), 2);
  // Becomes null if the chip is destroyed. A reload that rebuilt the chips would then fail the
  // comparison below instead of leaving a dangling pointer.
  const QPointer<QLabel> firstChip(before[0]);

  setStyles(9, "新风格");
  // The reload goes through the service and not through the page, so the page has to pick it up
  // from the book's state.
  ASSERT_TRUE(await(DetailsService::to().refreshBook(id)).has_value());
  const QList<QLabel*> chips = named<QLabel>(page->body(), "StyleTag");
  ASSERT_EQ(chips.size(), details_style::kMaxStyleTags);
  EXPECT_EQ(chips[0], firstChip.data()) << "the first chip is kept";
  for (int i = 0; i < chips.size(); ++i)
    EXPECT_EQ(chips[i]->text(), QStringLiteral("新风格%1").arg(i + 1)) << "chip " << i;
  const QList<QWidget*> status = shown(page->body(), "StatusText");
  ASSERT_EQ(status.size(), 1);
  QWidget* block = chips[0]->parentWidget()->parentWidget();
  // Added chips get their places in a later layout pass, hence the wait. Mapping the point at a
  // chip's full height gives the first line below it, which may touch the status row but not pass
  // it.
  ASSERT_TRUE(spinUntil([&] {
    const int statusTop = status[0]->mapTo(block, QPoint()).y();
    return std::all_of(chips.begin(), chips.end(), [&](QLabel* chip) {
      return chip->isVisible() && chip->mapTo(block, QPoint(0, chip->height())).y() <= statusTop;
    });
  })) << "the chips lie above the status row";

  // The click shows that the kept chip opens the style it now displays: a handler still holding
  // the first load's style would push 风格1.
  QTest::mouseClick(firstChip, Qt::LeftButton);
  ASSERT_EQ(pushed.names.back(), QString(AppRoutes::classify));
  EXPECT_EQ(pushed.arguments.back(), (QVariantMap{{"styleNo", QStringLiteral("101")}, {"styleName", "新风格1"}}));
}

TEST_F(DetailsPageTest, ListenAndTheBottomBarOpenChaptersThroughTheDetailsService) {
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kNovelBook));
  auto listen = named<QPushButton>(page->body(), "ListenButton");
  ASSERT_EQ(listen.size(), 1);
  EXPECT_EQ(listen[0]->text(), QStringLiteral("ai听书"));
  listen[0]->click();
  ASSERT_EQ(player->starts.size(), 1u);
  // The pair is the handler index followed by the chapter index.
  EXPECT_EQ(player->starts[0], std::make_pair(0, 0));  // speech for a novel, the first chapter
  EXPECT_EQ(pushed.names.back(), QString(AppRoutes::player));

  DetailsBottom* bar = page->bottom();
  EXPECT_EQ(bar->readLabel(), QStringLiteral("第1章"));
  ASSERT_GE(bar->cards().size(), 2);
  EXPECT_TRUE(bar->cards()[0]->property("current").toBool());

  // A swipe: "继续" from its end until three seconds after its start. Before a card
  // opens the reader, which records the chapter it shows as the current one.
  platform::Clock::setScale(100);
  bar->onScrollStart();
  bar->onScrollEnd();
  // Read straight after the end of the swipe, before the time is up. The spin below then waits for
  // the label to return on its own.
  EXPECT_EQ(bar->readLabel(), QStringLiteral("继续"));
  ASSERT_TRUE(spinUntil([&] { return bar->readLabel() == QStringLiteral("第1章"); }));
  platform::Clock::setScale(1);

  // Cards start at the first chapter here, so card 1 has to open the chapter at index 1 of the
  // book.
  QTest::mouseClick(bar->cards()[1], Qt::LeftButton);
  EXPECT_EQ(pushed.names.back(), QString(AppRoutes::readBook));
  EXPECT_EQ(pushed.arguments.back().value("chapterId").toString(),
            page->controller().state()->book().chapterInfos[1].chapterId.value_or(QString()));

  // A book that has no chapters left has nothing to open: the button is greyed and a click opens nothing.
  BookDetailResponse none = page->controller().state()->book();
  // Works on a copy of the book and hands it back through init, the way a new state reaches the
  // page, instead of changing the shown book in place.
  none.chapterInfos.clear();
  page->controller().state()->init(none);
  QWidget* read = page->findChild<QWidget*>(QStringLiteral("ReadButton"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->isEnabled());
  // Routes were pushed earlier in this test, so the click is judged by whether their number grows.
  const auto opened = pushed.names.size();
  QTest::mouseClick(read, Qt::LeftButton);
  EXPECT_EQ(pushed.names.size(), opened);
}

TEST_F(DetailsPageTest, TheCurrentChaptersFillFadesToTheCardItMovesTo) {
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kNovelBook));
  ASSERT_GE(page->controller().state()->book().chapterInfos.size(), 2);
  DetailsBottom* bar = page->bottom();
  // Looks the card up anew on each call, by its chapter index from 0, because the strip may
  // replace its widgets. The cast skips positions that are not chapter cards, and a chapter
  // outside the strip gives null.
  const auto card = [&](int chapter) -> ChapterCard* {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : bar->cards())
      if (auto* c = dynamic_cast<ChapterCard*>(w); c && c->property("chapter").toInt() == chapter) return c;
    return nullptr;
  };
  ASSERT_NE(card(0), nullptr);
  EXPECT_EQ(card(0)->fill(), details_style::kAccent) << "a first build shows its fills at once";
  EXPECT_EQ(card(1)->fill(), QColor(Qt::white));

  platform::Clock::setScale(100);
  page->controller().state()->setChapterIndex(1);
  // The strip keeps its cards; both start from what they showed.
  EXPECT_TRUE(card(1)->isCurrent());
  // The lookups deliver deferred deletes and nothing else, so no time has passed for the fade: the
  // new card is already current while its level is still 0, and the old one is still at 1.
  EXPECT_EQ(card(1)->fillLevel(), 0.0);
  EXPECT_EQ(card(0)->fillLevel(), 1.0);
  // The spin ends on the exact end values, so a fade that stopped just short of them would time
  // out here.
  ASSERT_TRUE(spinUntil([&] { return card(1)->fillLevel() == 1.0 && card(0)->fillLevel() == 0.0; }));
  EXPECT_EQ(card(1)->fill(), details_style::kAccent);
  EXPECT_EQ(card(0)->fill(), QColor(Qt::white));
}

// Reading on moves the current chapter while the reader lies over the page: back on
// top, the strip's cards stand as tall as before, wherever the strip moved.
TEST_F(DetailsPageTest, TheStripThatChangedUnderAnotherPageComesBackWhole) {
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kNovelBook));
  // The test moves to index 4 below, which takes at least five chapters.
  ASSERT_GE(page->controller().state()->book().chapterInfos.size(), 5);
  DetailsBottom* bar = page->bottom();
  // A card widget includes room for its shadow, so it reaches into the strip's padding by that
  // much above and below. The height left is the bar's less the remaining padding, taken twice.
  const int tall = details_style::kBarHeight - 2 * (details_style::kStripPadding - ChapterCard::kShadowRoom);
  // An empty strip has to be refused explicitly, since all_of is true for an empty list.
  const auto whole = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QWidget*> cards = bar->cards();
    return !cards.isEmpty() &&
           std::all_of(cards.begin(), cards.end(), [&](QWidget* card) { return card->height() == tall; });
  };
  // Used for failure messages: GoogleTest evaluates the streamed part just when the check fails.
  const auto heights = [&] {
    QStringList out;
    for (QWidget* card : bar->cards()) out << QString::number(card->height());
    return out.join(u' ').toStdString();
  };
  ASSERT_TRUE(spinUntil(whole)) << heights();

  navigator->push(platform::RoutePage{QStringLiteral("/cover"),
                                      [](const platform::Route&) -> QWidget* { return new QWidget; }, nullptr},
                  {});
  // The index may change only once the page is hidden, otherwise the strip would be laid out as
  // usual and the test would prove nothing.
  ASSERT_TRUE(spinUntil([&] { return !page->isVisible(); }));
  // The first move leaves the window where it is, as index 1 is among the first three. The second
  // shifts it to begin at chapter 2, so both kinds of change happen while the page is covered.
  for (int chapter : {1, 4}) page->controller().state()->setChapterIndex(chapter);
  navigator->pop();
  ASSERT_TRUE(spinUntil([&] { return page->isVisible(); }));
  EXPECT_TRUE(spinUntil(whole)) << heights();
  const QList<QWidget*> cards = bar->cards();
  EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](QWidget* card) {
    return card->isVisible() && card->property("chapter").toInt() == 4 && card->property("current").toBool();
  })) << "the fifth chapter's card is the current one";
}

// The preview's rows are the comment rows of the comments page, without their reply
// button: marks redraw the preview, a comment goes only when the service deleted it.
TEST_F(DetailsPageTest, CommentPreviewRowsMarkAndDeleteThroughTheService) {
  signIn();
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kNovelBook));
  const auto rows = [&] { return page->body()->findChildren<RepliseMessageWidget*>(); };
  // The preview holds three rows. They are counted after deferred deletes, so rows on their way
  // out do not add to the number.
  ASSERT_TRUE(spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rows().size() == 3;
  }));
  RepliseMessageWidget* mine = nullptr;
  for (RepliseMessageWidget* row : rows()) {
    EXPECT_EQ(row->replyButton(), nullptr);
    EXPECT_NE(row->deleteButton() != nullptr, row->reportButton() != nullptr) << "one slot: delete or report";
    // Remembers the row that can be deleted, which tells that the signed-in user has a comment in
    // the preview.
    if (row->deleteButton()) mine = row;
  }
  ASSERT_NE(mine, nullptr) << "the newest comment of the book is the signed-in user's";
  const qint64 mineId = *page->controller().comments().list.first().commentId;

  // A like changes the comment at once; when the service has answered, its row shows
  // the new count and the mark as a row made for the liked comment would.
  const QvCommentVO first = page->controller().comments().list.first();
  // The like may update the row or rebuild it. A guarded pointer lets the wait below notice a row
  // that is gone.
  QPointer<RepliseMessageWidget> row(rows().first());
  // The icon is drawn into an image, so that two buttons can be compared by their looks and not by
  // which icon object they hold.
  const auto likeFace = [](const RepliseMessageWidget& r) { return r.likeButton()->icon().pixmap(18).toImage(); };
  const QImage unliked = likeFace(*row);
  row->likeButton()->click();
  ASSERT_TRUE(waitForRequests("/portal/evaluate"));
  const QvCommentVO liked = page->controller().comments().list.first();
  EXPECT_TRUE(liked.liked);
  EXPECT_EQ(liked.clickLike.value_or(0), first.clickLike.value_or(0) + 1);
  // A row built straight from the liked comment serves as the model. The row on the page has to
  // show the same texts and the same thumb, though it got there by an update.
  const RepliseMessageWidget made(liked, nullptr, {}, {}, {}, {}, false);
  ASSERT_TRUE(spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return row && row->texts() == made.texts();
  })) << (row ? row->texts().join(u'|').toStdString() : "the row is gone");
  EXPECT_EQ(likeFace(*row), likeFace(made));
  EXPECT_NE(likeFace(*row), unliked);
  EXPECT_EQ(rows().first(), row.data());
  // A like goes to the service as type "1".
  EXPECT_NE(service.requestsTo("/portal/evaluate").back().body.find("\"type\":\"1\""), std::string::npos);

  // A tap on a comment's text opens the comments.
  QTest::mouseClick(rows().first(), Qt::LeftButton, {}, rows().first()->contentRect().center());
  ASSERT_TRUE(spinUntil([&] { return !pushed.names.isEmpty() && pushed.names.back() == QString(AppRoutes::comment); }));
  navigator->pop();
  ASSERT_TRUE(spinUntil([&] { return navigator->current()->page() == page; }));
  // Leaves nothing under way from the like or the opened page, so that the faults set below meet
  // just the delete requests.
  settleRequests();

  struct Case {
    const char* name;
    bool removedOnTheService;
    std::optional<sample::FaultKind> fault;
    bool gone;
  };
  // The order counts: the first two cases leave the comment in the preview, and the one that
  // really deletes it comes last because the others need it.
  const Case cases[] = {
      {"refused: the service has it no more", true, std::nullopt, false},
      {"transport failure", false, sample::FaultKind::Status, false},
      {"deleted", false, std::nullopt, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    service.clearFaults();
    if (k.fault) service.setFault("api0", "/portal/delComments", {*k.fault, 503});
    // Holds the comment while it is missing from the catalogue, so it can be put back at the end
    // of the case for the next one.
    std::optional<sample::Comment> kept;
    if (k.removedOnTheService) {
      service.catalogue().with([&](sample::CatalogueData& d) {
        kept = *d.comment(mineId);
        std::erase_if(d.comments, [&](const sample::Comment& c) { return c.commentId == mineId; });
      });
    }
    // Requests from earlier cases stay on record. Waiting for one more than this number makes sure
    // that it is this case's request that arrived.
    const std::size_t sent = service.requestsTo("/portal/delComments").size();
    // Searched again in each case, since the rows may have changed after the previous answer.
    RepliseMessageWidget* own = nullptr;
    for (RepliseMessageWidget* row : rows())
      if (row->deleteButton()) own = row;
    ASSERT_NE(own, nullptr);
    own->deleteButton()->click();
    ASSERT_TRUE(waitForRequests("/portal/delComments", sent + 1));
    settleRequests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto& list = page->controller().comments().list;
    // The controller's list and the rows on the page are checked separately, so neither can fall
    // behind the other. A refused or failed deletion keeps three rows, a successful one leaves
    // two.
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const QvCommentVO& c) { return c.commentId == mineId; });
    EXPECT_EQ(listed, !k.gone);
    EXPECT_EQ(rows().size(), k.gone ? 2 : 3);
    if (kept) service.catalogue().with([&](sample::CatalogueData& d) { d.comments.push_back(*kept); });
  }
}

// A reload with a newer, long comment: it takes the top row, measured to its text, the
// rows of the comments still shown are kept below it, and the body grows to hold them.
TEST_F(DetailsPageTest, ANewCommentTakesTheTopRowAndTheRowsStillShownAreKept) {
  DetailsPage* page = open(QString::fromLatin1(sample::ids::kNovelBook));
  QWidget* body = page->body();
  // Top to bottom.
  const auto rows = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<RepliseMessageWidget*> list = body->findChildren<RepliseMessageWidget*>();
    // findChildren does not follow the screen order, so the rows are sorted by their top edge
    // within the body.
    std::sort(list.begin(), list.end(),
              [&](QWidget* a, QWidget* b) { return a->mapTo(body, QPoint()).y() < b->mapTo(body, QPoint()).y(); });
    return list;
  };
  // True once each row is as tall as its text needs at its width, no row reaches into the next,
  // though they may touch, and the body is high enough for its content.
  const auto laidOut = [&] {
    const QList<RepliseMessageWidget*> list = rows();
    for (int i = 0; i < list.size(); ++i) {
      if (list[i]->height() < list[i]->heightForWidth(list[i]->width())) return false;
      if (i > 0 && list[i - 1]->mapTo(body, QPoint(0, list[i - 1]->height())).y() > list[i]->mapTo(body, QPoint()).y())
        return false;
    }
    return body->height() >= body->heightForWidth(body->width());
  };
  ASSERT_TRUE(spinUntil([&] { return rows().size() == 3 && laidOut(); }));
  const QList<RepliseMessageWidget*> before = rows();
  // Named for what becomes of them: the new comment pushes the first two rows down one place and
  // the third out of the preview. Guarded pointers show which of them were destroyed.
  const QPointer<RepliseMessageWidget> second(before[0]), third(before[1]), dropped(before[2]);
  const int shortRow = before[0]->height();

  std::string content;
  for (int line = 1; line <= 8; ++line) content += "第" + std::to_string(line) + "行\n";
  // The new comment gets a fresh id and a time that puts it at the top. It goes into the catalogue
  // directly, so the page learns of it when the comments are loaded again.
  service.catalogue().with([&](sample::CatalogueData& d) {
    sample::Comment comment;
    comment.commentId = d.nextId();
    comment.subjectId = sample::ids::kNovelBook;
    comment.userId = "10003";
    comment.content = content;
    comment.createTime = "2024-05-20 21:30:00";
    d.comments.push_back(comment);
  });
  await(page->controller().loadComments());
  const QList<RepliseMessageWidget*> after = rows();
  ASSERT_EQ(after.size(), 3);
  EXPECT_TRUE(dropped.isNull()) << "the comment that left the preview took its row along";
  ASSERT_FALSE(second.isNull());
  ASSERT_FALSE(third.isNull());
  EXPECT_TRUE(after[0]->content().startsWith(QStringLiteral("第1行")));
  // Ids and order are settled before the layout is, so this waits for the rows to have their final
  // places and compares them by pointer: equal texts on rebuilt rows would not do.
  ASSERT_TRUE(spinUntil([&] { return laidOut() && rows()[1] == second.data() && rows()[2] == third.data(); }));
  EXPECT_GT(rows()[0]->height(), shortRow) << "the new row holds its eight lines";
}

}  // namespace
