// The mine tab against the sample service: what the page configuration shows,
// the profile header and balance card, the account id on the clipboard, the
// nickname edit, the membership cards and their dialog, the drawing board, and
// a sign-in on "/sign_in" that ends with the balance on the tab.

#include "pages/mine/mine_page.h"
#include "canned.h"
#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/services/config_service.h"
#include "common/services/purchase_service.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "data/entities/language.h"
#include "pages/global/page_plugins.h"
#include "pages/login/agree_protocol.h"
#include "pages/login/login_page.h"
#include "pages/mine/avatar.h"
#include "pages/mine/can_edited_text.h"
#include "pages/mine/canvas_with_gesture.h"
#include "pages/mine/membership_cards.h"
#include "pages/mine/mine_controller.h"
#include "pages/mine/store_fixture.h"
#include "pages/mine/user_menu.h"
#include "pages/payment/recharge_widget.h"
#include "platform/clock.h"
#include "platform/page_keys.h"
#include "support/pointer_input.h"
#include "support/rendering.h"
#include "support/tips.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Makes an offer with a duration, which an offer needs in order to become a card. Passing
// std::nullopt as the amount gives one without a price.
VipBuyOptionVO offer(const char* id, bool recommend, std::optional<qint64> amount = 100) {
  return {.id = QString::fromLatin1(id),
          .title = QStringLiteral("T") + QString::fromLatin1(id),
          .duration = "30",
          .amount = amount,
          .recommend = recommend};
}

TEST(MembershipCardsTest, RecommendedOffersComeFirstAndKeepTheTintOfTheirServerPlace) {
  QueryVipBuyRespones answer{{offer("A", false), offer("B", true), offer("C", false), offer("D", true),
                              offer("E", false), offer("F", false, std::nullopt)}};
  // G is the one offer without a duration and must not become a card.
  answer.options << VipBuyOptionVO{.id = QStringLiteral("G"), .title = QStringLiteral("no duration")};
  const QList<GalleryDemo> cards = MineController::cardsOf(answer);
  QStringList ids;
  QList<QColor> tints;
  for (const GalleryDemo& card : cards) {
    ids << card.id;
    tints << card.tint;
  }
  // The recommended B and D move to the front, and within both groups the service's order is kept.
  EXPECT_EQ(ids, QStringList({"B", "D", "A", "C", "E", "F"}));
  const auto& c = MineController::colors;
  // The tint goes by the place in the service's list, not by the place shown, and starts over
  // after four: B was at 1 and keeps c[1], E at 4 gets c[0], F at 5 gets c[1].
  EXPECT_EQ(tints, QList<QColor>({c[1], c[3], c[0], c[2], c[0], c[1]}));
  // An offer without an amount still becomes a card, with no price text and an amount of 0.
  EXPECT_EQ(cards.last().priceText, QString());
  EXPECT_EQ(cards.last().amount, 0);
  EXPECT_EQ(cards.first().priceText, QStringLiteral("100漫币"));
}

TEST(DrawingBoardTest, StrokesAreNotJoinedAndKeepTheirColoursUntilCleared) {
  CanvasWithGesture page;
  page.resize(375, 812);
  page.show();
  DrawingBoard* board = page.board();
  // Puts down eleven points, a tenth of the way apart, and ends the stroke, so the first stroke
  // fills the indexes 0 to 10 and the second begins at 11.
  const auto stroke = [board](QPointF from, QPointF to) {
    for (int i = 0; i <= 10; ++i) board->addPoint(from + (to - from) * (i / 10.0));
    board->endStroke();
  };
  const auto pixel = [board](int x, int y) {
    // The picture is stored in device pixels, so a position on the board is multiplied by the
    // ratio before it is read.
    return board->picture().pixelColor(QPoint(x, y) * board->picture().devicePixelRatio());
  };
  // A line wrongly joining this stroke's end (120, 20) to the next one's start (20, 200) would
  // pass through their midpoint (70, 110), the pixel checked below.
  stroke({20, 20}, {120, 20});
  page.chooseColor(5);  // blue
  stroke({20, 200}, {120, 200});
  // Read after the colour was changed, so it shows that a stroke keeps the colour it was drawn
  // with.
  EXPECT_EQ(pixel(70, 20), CanvasWithGesture::palette[0]);
  EXPECT_EQ(pixel(70, 200), CanvasWithGesture::palette[5]);
  // Where a line from the first stroke's end to the second's start would run.
  EXPECT_EQ(pixel(70, 110), QColor(Qt::white));
  EXPECT_TRUE(board->points()[10].end);
  EXPECT_EQ(board->points()[11].color, CanvasWithGesture::palette[5]);

  page.clearButton()->click();
  EXPECT_TRUE(board->points().isEmpty());
  EXPECT_EQ(pixel(70, 20), QColor(Qt::white));
  stroke({20, 300}, {120, 300});
  // Clearing takes the strokes away but not the chosen colour: the next stroke is still drawn with
  // palette[5].
  EXPECT_EQ(pixel(70, 300), CanvasWithGesture::palette[5]);
}

// The palette drawer paints its swatches' shadows itself: no swatch, nor any other
// button of the page, is drawn through a graphics effect.
TEST(DrawingBoardTest, TheSwatchesStandOnPaintedShadowsWithoutGraphicsEffects) {
  CanvasWithGesture page;
  page.resize(375, 812);
  page.show();
  page.penButton()->click();
  ASSERT_TRUE(page.drawer()->isVisible());
  // Looks at all widgets of the page and not just the swatches, so an effect on a container around
  // them is caught too.
  for (QWidget* widget : page.findChildren<QWidget*>()) EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget;
  const QImage picture = testing_support::renderView(page.drawer(), 1);
  auto* first = page.drawer()->findChild<QToolButton*>(QStringLiteral("Swatch"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(30, 30));
  const QRect swatch = first->geometry();
  // QRect::bottom() is the swatch's own last row, so two further down lies outside it, where just
  // the shadow can darken the white drawer.
  const QColor below = picture.pixelColor(swatch.center().x(), swatch.bottom() + 2);
  EXPECT_LT(below.red(), 240) << "a grey shadow falls under the swatch";
  EXPECT_EQ(below.red(), below.blue()) << "the shadow is grey";
  EXPECT_EQ(picture.pixelColor(4, swatch.center().y()), QColor(Qt::white)) << "the drawer is white beside it";
}

// The drawing board's page in a window of the phone's size, to be pressed through it.
struct BoardWindow {
  QWidget window;
  // A child of the window, which deletes it. The window is declared first because members are
  // built in order and this one needs its address.
  CanvasWithGesture* page = new CanvasWithGesture(&window);
  BoardWindow() {
    platform::PageKeys::addBack(page);  // as the navigator gives every page it opens
    window.resize(375, 812);
    // No layout sets the page's size, so it is given the window's by hand.
    page->resize(window.size());
    window.show();
  }
};

// The palette the pen opens lies beside both floating buttons, never over them, and
// closes as a drawer does: a press on the board beside it (which draws nothing),
// Escape, or the pen again.
TEST(DrawingBoardTest, ThePaletteLeavesBothButtonsFreeAndClosesByTheBoardEscapeOrThePen) {
  BoardWindow shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  QWidget& window = shown.window;
  CanvasWithGesture* page = shown.page;
  // Pressing through the QWindow lets Qt choose the widget under the pointer, so a palette lying
  // over a button would take the press. Events sent straight to the button would miss that.
  QWindow* screen = window.windowHandle();
  const auto centreOf = [&](const QWidget* w) { return w->mapTo(&window, w->rect().center()); };
  enum class Close { board, escape, pen };
  // Each round opens the palette with the pen again and ends with it closed, so the three ways of
  // closing do not depend on one another.
  for (const Close how : {Close::board, Close::escape, Close::pen}) {
    SCOPED_TRACE(int(how));
    QTest::mouseClick(screen, Qt::LeftButton, {}, centreOf(page->penButton()));
    ASSERT_TRUE(page->isPaletteOpen());
    ASSERT_TRUE(page->drawer()->isVisible());
    for (QToolButton* button : {page->penButton(), page->clearButton()}) {
      // childAt() gives the topmost widget at that point, so anything covering the button would be
      // returned in its place.
      EXPECT_EQ(window.childAt(centreOf(button)), button) << "uncovered";
      EXPECT_FALSE(page->drawer()->geometry().intersects(button->geometry())) << "beside the palette";
    }
    switch (how) {
      case Close::board:
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(60, 300));
        break;
      case Close::escape:
        QTest::keyClick(screen, Qt::Key_Escape);
        break;
      case Close::pen:
        QTest::mouseClick(screen, Qt::LeftButton, {}, centreOf(page->penButton()));
        break;
    }
    EXPECT_FALSE(page->isPaletteOpen());
    EXPECT_FALSE(page->drawer()->isVisible());
    // Points are looked for in every round, though it is the press on the board that could have
    // left some.
    EXPECT_TRUE(page->board()->points().isEmpty()) << "the press that closed it drew nothing";
  }
  // Closed, the buttons stand at the right edge again.
  EXPECT_EQ(page->clearButton()->geometry().right(), 375 - 16 - 1);
}

// A stroke drawn with the mouse through the window is one line from where it was
// pressed to where it was let go.
TEST(DrawingBoardTest, AMouseStrokeIsOneLineFromItsPressToItsRelease) {
  BoardWindow shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  QWindow* screen = shown.window.windowHandle();
  DrawingBoard* board = shown.page->board();
  // The positions are laid out on the board, while the mouse events take window coordinates.
  const QPoint origin = board->mapTo(&shown.window, QPoint());
  const QPoint from = origin + QPoint(40, 200), to = origin + QPoint(240, 200);
  QTest::mousePress(screen, Qt::LeftButton, {}, from);
  // Five moves cover 200 pixels, 40 apart, so a board that drew just the reported positions would
  // leave gaps.
  for (int step = 1; step <= 5; ++step) QTest::mouseMove(screen, from + (to - from) * step / 5);
  QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
  ASSERT_FALSE(board->points().isEmpty());
  EXPECT_TRUE(board->points().last().end);
  const QImage picture = board->picture();
  const qreal ratio = picture.devicePixelRatio();
  int inked = 0;
  // Both ends count: from 40 to 240 there are 201 pixels, and each must have the pen's colour.
  for (int x = 40; x <= 240; ++x) inked += picture.pixelColor(QPoint(x, 200) * ratio) == CanvasWithGesture::palette[0];
  EXPECT_EQ(inked, 201) << "no gap from the press to the release";
}

// Opens the tab as a plain child of the test window, or pushes it as a route where a case needs
// navigation. The pages of a case share one MineController from the service registry, and TearDown
// waits for its loading to end before the services go. A case with several configurations deletes
// each page before opening the next, so that the requests it counts belong to one page.
class MinePageTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    window->show();
    // A plain page beneath, as the shell is in the client.
    navigator->push({QStringLiteral("/base"), [](const platform::Route&) { return new QWidget; }, nullptr});
  }
  void TearDown() override {
    // The offers stream must have ended before the services go.
    if (auto* controller = platform::Services::tryFind<MineController>()) {
      // An EXPECT and not an ASSERT, so that the rest of the teardown still runs when the wait
      // times out.
      EXPECT_TRUE(spinUntil([controller] { return !controller->isLoading(); }));
    }
    StoreTest::TearDown();
  }
  // One controller for the pages of a case, as the shell keeps one for its tab.
  static MineController& controller() {
    // The first call registers the controller and later calls find it, so a page opened second
    // gets the same state.
    if (auto* found = platform::Services::tryFind<MineController>()) return *found;
    return platform::Services::put(std::make_unique<MineController>(UserService::to()));
  }
  MinePage* open(MyPageConfig config = {}) {
    // The window becomes the parent and owns the page. The unread counter is passed just for
    // configurations with the paid parts, the ones that show a message button.
    page = new MinePage(controller(), UserService::to(), PurchaseService::instance(), ConfigService::to(), nullptr,
                        config, MinePage::ifPaidOf(config) ? &unread : nullptr, window.get());
    page->resize(375, 812);
    page->show();
    return page;
  }
  // A member of the fixture, so it outlives the pages that were given its address.
  platform::ObservableInt unread{3};
  MinePage* page = nullptr;
};

// A setting that is absent counts as switched on, the same as 1. Turning off the paid parts
// removes the orders entry, the recharge button, the balance card and the message button. Turning
// off downloads removes both the history and the download entries. The drawing board and the
// settings stay in all five cases.
TEST_F(MinePageTest, OnlyAnExplicitZeroHidesThePaidPartsOrTheDownloadEntries) {
  const QString orders = "消费记录", history = "阅读历史", downloads = "下载记录", board = "画板", settings = "设置";
  const struct {
    MyPageConfig config;
    QStringList menu;
    bool paid;
  } cases[] = {
      {{}, {orders, history, downloads, board, settings}, true},
      {{.ifPaid = 1, .showDownload = 1}, {orders, history, downloads, board, settings}, true},
      {{.ifPaid = 0, .showDownload = 0}, {board, settings}, false},
      {{.showDownload = 0}, {orders, board, settings}, true},
      {{.ifPaid = 0}, {history, downloads, board, settings}, false},
  };
  signIn();
  // The refresh is debounced by a second: an unpaid page has had its chance to ask
  // within two (a loaded machine can only make this check pass, never fail it).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.toString().toStdString());
    // Requests of the page before would otherwise be taken for this one's.
    service.clearLog();
    MinePage* mine = open(c.config);
    EXPECT_EQ(mine->menu()->titles(), c.menu);
    EXPECT_EQ(mine->rechargeButton() != nullptr, c.paid);
    EXPECT_EQ(mine->balanceCard() != nullptr, c.paid);
    EXPECT_EQ(mine->messageButton() != nullptr, c.paid);
    if (c.paid) {
      EXPECT_TRUE(waitForRequests("/portal/getUserInfo"));
    } else {
      // Here the timeout is the expected outcome, so an unpaid case takes the full two seconds.
      EXPECT_FALSE(spinUntil([&] { return !service.requestsTo("/portal/getUserInfo").empty(); }, 2'000));
    }
    delete mine;
  }
}

// A switch of language turns the tab shown at once, and each row still opens its own page.
TEST_F(MinePageTest, ASwitchOfLanguageTurnsTheShownTabAndItsRowsStillOpenTheirPages) {
  Translation* translation = await(Translation::getInstance());
  // The translation is shared by the whole process, so the guard puts Chinese back even when an
  // ASSERT leaves the case early.
  const auto back = qScopeGuard([translation] {
    translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  });
  // Set explicitly, so that the case starts from the same language whatever ran before it.
  translation->setLocale({QStringLiteral("zh"), QStringLiteral("CN")});
  MinePage* mine = nullptr;
  navigator->push({QStringLiteral("/mine"), [&mine](const platform::Route&) {
                     // The builder also keeps the pointer for the test, since the navigator is
                     // what makes and owns the page.
                     return mine = new MinePage(controller(), UserService::to(), PurchaseService::instance(),
                                                ConfigService::to(), nullptr, MyPageConfig{.ifPaid = 0}, nullptr);
                   }});
  ASSERT_NE(mine, nullptr);
  LanguageResponse english;
  english.code = QStringLiteral("en_US");
  // The title of the download entry is left out on purpose: a row without an English text keeps
  // its Chinese one, as the expected menu shows.
  for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{{"historyTitle", "Reading history"},
                                                                                  {"drawingBoard", "Drawing board"},
                                                                                  {"settingTitle", "Settings"},
                                                                                  {"userNickname", "Nickname"}})
    english.info.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  translation->updateInfo({english});
  translation->setLocale({QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(mine->menu()->titles(), QStringList({"Reading history", "下载记录", "Drawing board", "Settings"}));
  QStringList shown;
  for (const QLabel* label : mine->findChildren<QLabel*>())
    if (label->isVisibleTo(mine)) shown << label->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("Nickname:"))) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Drawing board"))) << shown.join(u'|').toStdString();
  // Found by its new title and then clicked, which shows that the row kept its own page when its
  // text changed.
  QWidget* board = mine->menu()->row(QStringLiteral("Drawing board"));
  ASSERT_NE(board, nullptr);
  QTest::mouseClick(board, Qt::LeftButton, {}, board->rect().center());
  EXPECT_EQ(navigator->current()->name(), QStringLiteral("CanvasWithGesture"));
}

TEST_F(MinePageTest, PullingTheTabDownRefreshesTheProfileOnlyWithThePaidPartsAndLetsGoAtOnce) {
  const struct {
    MyPageConfig config;
    bool refreshes;
  } cases[] = {{{}, true}, {{.ifPaid = 0}, false}};
  signIn();
  quint64 clock = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.toString().toStdString());
    MinePage* mine = open(c.config);
    // The opening refresh first, so that the pull's own is told apart.
    const std::size_t before = c.refreshes ? 1 : 0;
    if (c.refreshes) {
      // Waits for the request of the opening, so that the second one counted after the drag must
      // come from the pull.
      ASSERT_TRUE(waitForRequests("/portal/getUserInfo", before));
    }
    // A slow mouse drag from the header far down: past the top of a list that fits the window.
    testing_support::drag(window.get(), {187, 300}, {187, 750}, 15, 60, clock);
    // Checked straight after the drag without waiting for an answer: the indicator lets go at once
    // and does not stay out until the profile has arrived.
    EXPECT_FALSE(mine->indicator()->isRefreshing());
    EXPECT_EQ(mine->indicator()->pulled(), 0.0);
    if (c.refreshes) {
      // Two requests in all, the opening's and the pull's.
      EXPECT_TRUE(waitForRequests("/portal/getUserInfo", before + 1));
    } else {
      // Well past the 1 s debounce, and every request sent by then answered.
      bool passed = false;
      // The wait passes through the clock's scale, so it stays longer than the debounce when the
      // clock runs faster. The absence of a request means nothing before the debounce is over.
      QTimer::singleShot(platform::Clock::timerMs(2500), [&passed] { passed = true; });
      ASSERT_TRUE(spinUntil([&passed] { return passed; }));
      settleRequests();
      EXPECT_TRUE(service.requestsTo("/portal/getUserInfo").empty());
    }
    // The page goes first, then its last requests are answered, and the log is cleared at the end.
    // In another order a late request could be counted for the next configuration.
    delete mine;
    settleRequests();
    service.clearLog();
  }
}

TEST_F(MinePageTest, TheBalanceCardNamesTheGradeAndAMembersExpiry) {
  signIn();
  MinePage* mine = open();
  // Saved straight into the service and checked without running the event loop, so the labels have
  // to follow a change of the profile at once.
  UserService::to().saveProfile({.userId = "7", .balance = 42, .grade = "1"});
  EXPECT_EQ(mine->balanceLabel()->text(), QStringLiteral("42"));
  EXPECT_EQ(mine->gradeLabel()->text(), QStringLiteral("用户类型:普通用户"));
  EXPECT_FALSE(mine->expiryLabel()->isVisibleTo(mine));
  // This profile has no balance, so the 42 from before must vanish instead of staying on the card.
  // Eight in the morning UTC falls on the same date for offsets from -8 hours to just under +16,
  // so the expected date does not hinge on the machine's time zone.
  UserService::to().saveProfile(
      {.userId = "7", .grade = "2", .gradeExpTime = QDateTime(QDate(2027, 1, 31), QTime(8, 0), Qt::UTC)});
  EXPECT_EQ(mine->gradeLabel()->text(), QStringLiteral("用户类型:vip用户"));
  EXPECT_TRUE(mine->expiryLabel()->isVisibleTo(mine));
  EXPECT_EQ(mine->expiryLabel()->text(), QStringLiteral("有效期至2027-01-31"));
  EXPECT_EQ(mine->balanceLabel()->text(), QString());
  EXPECT_TRUE(mine->avatar()->showsDefault());

  mine->copyButton()->click();
  // The bare id is copied, without the prefix that the account label shows before it.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7"));
  EXPECT_EQ(testing_support::latestTip(window.get()), std::pair(QStringLiteral("复制成功"), QStringLiteral("7")));
}

TEST_F(MinePageTest, ANicknameIsStoredOnlyWhenTheServiceAcceptsItAndItsPenShowsSignedOutToo) {
  // A page without the paid parts does not ask for the profile on its own, so no answer can change
  // the nickname while the case edits it.
  MinePage* mine = open({.ifPaid = 0});
  EXPECT_TRUE(mine->nickname()->editButton()->isVisibleTo(mine)) << "the pen beside the empty nickname";
  // The start-up refresh, due 3 s after the services started, would bring the service's
  // nickname in the middle of a slow run.
  EasyDebounce::debounce(UserService::kRefreshProfileTag, 0, [] {});
  signIn();
  ASSERT_TRUE(mine->nickname()->editButton()->isVisibleTo(mine));
  // Goes the way a user does: the pen opens the field, the text is replaced and the done button
  // confirms.
  const auto edit = [&](const QString& text) {
    mine->nickname()->editButton()->click();
    mine->nickname()->field()->setText(text);
    mine->nickname()->doneButton()->click();
  };
  edit(QStringLiteral("书友"));  // unchanged
  QCoreApplication::processEvents();
  // Confirming the nickname already stored must not cost a request.
  EXPECT_TRUE(service.requestsTo("/portal/editUserInfo").empty());

  service.setAnswer("/portal/editUserInfo", sample::canned::code(501));
  edit(QStringLiteral("拒绝"));
  ASSERT_TRUE(waitForRequests("/portal/editUserInfo"));
  // The refusal has to have arrived before the nickname is checked; otherwise the old name would
  // still be there merely because nothing had been answered.
  settleRequests();
  EXPECT_EQ(UserService::to().profile().nickname, QStringLiteral("书友"));
  // The label goes back to the stored name as well, so the refused text does not stay on the page.
  EXPECT_TRUE(spinUntil([&] { return mine->nickname()->label()->text() == QStringLiteral("书友"); }));

  service.clearAnswers();
  edit(QStringLiteral("夜读人"));
  EXPECT_TRUE(spinUntil([] { return UserService::to().profile().nickname == QStringLiteral("夜读人"); }));
  // The refused edit is in the log too, so the last request is the accepted one. Its whole body is
  // compared, which shows that no other profile fields are sent along.
  const auto sent = nlohmann::json::parse(service.requestsTo("/portal/editUserInfo").back().body);
  EXPECT_EQ(sent, (nlohmann::json{{"userId", "10001"}, {"nickname", "夜读人"}}));
}

TEST_F(MinePageTest, TheHeadersWhiteIconButtonsStayVisibleUnderThePointerAndPressed) {
  MinePage* mine = open();
  window->resize(375, 812);
  window->show();
  // Near-white pixels of the button's place on the window: the glyph only, not a panel.
  const auto whiteShare = [&](QToolButton* button) {
    // Taken from the window and not from the button, so that the header behind the transparent
    // parts is in the picture.
    const QImage shot = window->grab(QRect(button->mapTo(window.get(), QPoint()), button->size())).toImage();
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) white += qGray(shot.pixel(x, y)) > 235 ? 1 : 0;
    // A share and not a count, so the limits hold for buttons of any size and on screens of any
    // pixel ratio.
    return double(white) / (shot.width() * shot.height());
  };
  const struct {
    const char* name;
    QToolButton* button;
  } buttons[] = {{"pen", mine->nickname()->editButton()}, {"message", mine->messageButton()}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    ASSERT_NE(b.button, nullptr);
    ASSERT_TRUE(b.button->isVisibleTo(window.get()));
    const double rest = whiteShare(b.button);
    EXPECT_GT(rest, 0.0) << "the white glyph shows";
    QTest::mouseMove(b.button, b.button->rect().center());
    // Set by hand so that the hovered look does not depend on the moved pointer really reaching
    // the button on the machine running the test.
    b.button->setAttribute(Qt::WA_UnderMouse);
    b.button->repaint();
    // The glyph covers a small part of the button, while a white panel behind it would bring the
    // share close to 1; 0.4 lies between the two.
    EXPECT_LT(whiteShare(b.button), 0.4) << "hovered, not a white square";
    // Gives the pressed look without a click, so neither the edit field nor the messages open.
    // Both states are undone before the next button is looked at.
    b.button->setDown(true);
    EXPECT_LT(whiteShare(b.button), 0.4) << "pressed";
    b.button->setDown(false);
    b.button->setAttribute(Qt::WA_UnderMouse, false);
  }
}

TEST_F(MinePageTest, TheMembershipDialogBuysWithEnoughCoinsAndOffersARechargeWithTooFew) {
  signIn();
  // Priced at 800, so the two balances below are just enough and one coin short.
  const GalleryDemo card = MineController::cardsOf({{offer("v90", true, 800)}}).first();
  const struct {
    qint64 balance;
    QString confirm;
    bool lowLine;
  } cases[] = {{800, "确定", false}, {799, "充值", true}};
  for (const auto& c : cases) {
    UserService::to().saveProfile({.userId = "10001", .balance = c.balance, .grade = "1"});
    CarouselCard shown(card, UserService::to(), PurchaseService::instance(), window.get());
    MyCupertinoDialog* dialog = shown.openDialog();
    EXPECT_EQ(dialog->confirmButton()->text(), c.confirm);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("NotEnough")) != nullptr, c.lowLine);
    if (c.lowLine) {
      dialog->confirmButton()->click();
      ASSERT_TRUE(spinUntil([&] { return qobject_cast<RechargeWidget*>(navigator->current()->page()); }));
      // Back to the page below, so that the next check starts from the same place.
      navigator->pop();
    } else {
      // Refused first: the dialog stays with the server's message.
      service.setAnswer("/portal/payment", sample::canned::envelope(200, R"({"result":"2","msg":"活动已结束"})"));
      auto* buying = dialog->findChild<MembershipDialog*>();
      // Called on the dialog's content and awaited, so the refusal has been dealt with by the time
      // the tip is read.
      await(buying->buy());
      EXPECT_EQ(testing_support::latestTip(window.get()),
                std::pair(QStringLiteral("购买失败了"), QStringLiteral("活动已结束")));
      ASSERT_NE(window->findChild<MyCupertinoDialog*>(), nullptr);
      service.setAnswer("/portal/payment", sample::canned::envelope(200, R"({"result":"3"})"));
      // Drops the refused payment from the log, so that the count below covers just the two calls
      // that follow.
      service.clearLog();
      // Both purchases are started before either is awaited, as two quick presses would do. One
      // request must go out, since a second would charge the user twice.
      auto first = buying->buy();
      auto second = buying->buy();
      await(std::move(first));
      await(std::move(second));
      EXPECT_EQ(service.requestsTo("/portal/payment").size(), 1u);
      EXPECT_EQ(nlohmann::json::parse(service.requestsTo("/portal/payment").back().body)["type"], "3");
      EXPECT_EQ(testing_support::latestTip(window.get())->first, QStringLiteral("购买成功了"));
      // The purchase changes the balance and the grade on the service, so the profile is asked for
      // again.
      EXPECT_TRUE(waitForRequests("/portal/getUserInfo"));
      service.clearAnswers();
    }
    EXPECT_TRUE(spinUntil([&] {
      // A widget dropped with deleteLater() may not be deleted while a nested loop spins, so its
      // deletion is delivered here explicitly; otherwise findChild() could go on finding a dialog
      // that has already closed.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return window->findChild<MyCupertinoDialog*>() == nullptr;
    }));
  }
}

TEST_F(MinePageTest, SigningInOnTheSignInRouteShowsTheBalanceOnTheMineTab) {
  // Registers the pages behind the route names; pushNamed() below needs the one for the sign-in.
  PagePlugins::install();
  MinePage* mine = open();
  // Nobody is signed in yet, so a number shown later must come from the sign-in.
  EXPECT_EQ(mine->balanceLabel()->text(), QString());
  navigator->pushNamed(AppRoutes::signIn);
  auto* login = qobject_cast<LoginPage*>(navigator->current()->page());
  ASSERT_NE(login, nullptr);
  login->form()->mobileField()->setText(QStringLiteral("13800000000"));
  login->form()->pwdField()->setText(QStringLiteral("123456"));
  login->form()->agreement()->toggle();
  QTest::mouseClick(login->form()->submitButton(), Qt::LeftButton);
  // Read from the service's own data and not written out as a number, so the case still holds when
  // the sample account gets another balance.
  const qint64 balance =
      service.catalogue().with([](sample::CatalogueData& d) { return d.userById("10001")->balance; });
  // The tab was opened before the sign-in and is not rebuilt, so the balance has to reach it
  // through the shared UserService.
  EXPECT_TRUE(spinUntil([&] { return mine->balanceLabel()->text() == QString::number(balance); }));
  EXPECT_EQ(mine->accountLabel()->text(), QStringLiteral("账号:10001"));
}

}  // namespace
