// The reading history and the consumption records against the sample service:
// what each page asks for, page after page, and the rows they show.

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "common/widgets/elided_label.h"
#include "data/service/database/local_database.h"
#include "pages/mine/avatar.h"
#include "pages/mine/history_page_widget.h"
#include "pages/mine/payment_order_widget.h"
#include "pages/mine/store_fixture.h"

#include <QLabel>
#include <QLayout>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Opens the local database and signs in before a case builds its page, so the page's first request
// already goes out for an account. Cases then read what was asked through sent() and build single
// rows without a page where only their look matters.
class HistoryOrdersTest : public store_testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    await(LocalDatabase::init());
    signIn();
    window->show();
  }
  void TearDown() override {
    // Requests still on their way are let finish first, so that no answer arrives after the
    // database is closed.
    settleRequests();
    await(LocalDatabase::close());
    StoreTest::TearDown();
  }
  nlohmann::json sent(const std::string& path, std::size_t index) const {
    // at() throws when fewer requests were made than the index asks for, which fails the case
    // instead of reading past the log.
    return nlohmann::json::parse(service.requestsTo(path).at(index).body);
  }
};

TEST_F(HistoryOrdersTest, TheHistoryAsksForTwentyBooksAPageFromPageOneAndLeavesOutCardsWithoutIdOrCover) {
  // Not shown: no cover starts loading.
  auto page = std::make_unique<HistoryPageWidget>();
  ASSERT_TRUE(waitForRequests("/portal/history"));
  // The whole body is compared, so an extra field would fail as well. Both values are JSON numbers
  // here, unlike the page number of the orders.
  EXPECT_EQ(sent("/portal/history", 0), (nlohmann::json{{"pageSize", 20}, {"pageNum", 1}}));
  // Of the three cards the second lacks a cover and the third an id, which leaves one.
  EXPECT_EQ(HistoryPageWidget::shown(
                {ClassPage{.cover = "c", .bookId = "1"}, ClassPage{.bookId = "2"}, ClassPage{.cover = "c"}})
                .size(),
            1);
}

TEST_F(HistoryOrdersTest, TheOrdersAskWithThePageNumberAsTextAndARowWithoutPictureShowsTheDefaultFace) {
  auto page = std::make_unique<PaymentOrderWidget>();
  ASSERT_TRUE(waitForRequests("/portal/queryOrderPage"));
  EXPECT_EQ(sent("/portal/queryOrderPage", 0)["pageNum"], "1");
  NewPullRefresherOrdinaryController* list = page->pullRefresherOrdinaryController();
  // The first page has to be in before more is asked for, so that the next request is for page 2.
  ASSERT_TRUE(spinUntil([&] { return list->viewState() != ViewState::loading; }));
  await(list->onLoadMore());
  ASSERT_TRUE(waitForRequests("/portal/queryOrderPage", 2));
  EXPECT_EQ(sent("/portal/queryOrderPage", 1)["pageNum"], "2");

  for (const std::optional<QString>& url : {std::optional<QString>(), std::optional<QString>("")}) {
    // Built without a parent, so the test owns the row and has to delete it.
    std::unique_ptr<QWidget> row(PaymentOrderWidget::row(
        OrderItemVO{.orderId = "O1", .orderTime = "2026-12-01", .title = "书", .imageUrl = url, .price = "30"},
        nullptr));
    EXPECT_EQ(row->height(), PaymentOrderWidget::kRowHeight);
    EXPECT_TRUE(row->findChild<Avatar*>()->showsDefault());
    QStringList texts;
    for (const QLabel* label : row->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("漫币:30")));
    EXPECT_TRUE(texts.contains(QStringLiteral("时间:2026-12-01")));
  }
}

TEST_F(HistoryOrdersTest, AnOrderRowShowsItsTimeWholeAndCutsOnlyWhatDoesNotFitInsideTheRow) {
  std::unique_ptr<QWidget> row(PaymentOrderWidget::row(OrderItemVO{.orderId = "202405101234567890123",
                                                                   .orderTime = "2024-05-10 12:34:56",
                                                                   .title = "一本书名很长很长很长很长的小说",
                                                                   .price = "1200"},
                                                       nullptr));
  row->show();
  // The design width, and the narrowest phone.
  for (const int width : {375, 320}) {
    SCOPED_TRACE(width);
    row->resize(width, PaymentOrderWidget::kRowHeight);
    // A resize alone leaves the labels at their old sizes until the event loop runs. Activating
    // the layout and delivering the posted layout requests brings them up to date for the checks
    // below.
    row->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const ElidedLabel* label : row->findChildren<ElidedLabel*>()) {
      SCOPED_TRACE(label->text().toStdString());
      // The label's rectangle is moved into the row's coordinates, because it may sit inside a
      // nested widget.
      const QRect box(label->mapTo(row.get(), QPoint()), label->size());
      EXPECT_TRUE(row->rect().contains(box)) << "inside the row";
      const QString shown = label->shownText();
      // A label shows its text whole or cut with an ellipsis (U+2026). Measuring the shown text in
      // the label's own font then catches one that runs past its edge without being cut.
      EXPECT_TRUE(shown == label->text() || shown.endsWith(QChar(0x2026))) << shown.toStdString();
      EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    }
    const auto* time = row->findChild<ElidedLabel*>(QStringLiteral("OrderTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->shownText(), QStringLiteral("时间:2024-05-10 12:34:56")) << "date and time";
    // The number has 21 digits and must give way at 320, while the time above stays whole at both
    // widths. At 375 it is left open whether the number is cut.
    if (width == 320) {
      const auto* id = row->findChild<ElidedLabel*>(QStringLiteral("OrderId"));
      ASSERT_NE(id, nullptr);
      EXPECT_TRUE(id->shownText().endsWith(QChar(0x2026))) << "the order number does not fit";
    }
  }
}

}  // namespace
