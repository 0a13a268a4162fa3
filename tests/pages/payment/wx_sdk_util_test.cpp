// The WeChat bridge over a fake SDK: registration once and again after a failure,
// pay requests paired with the SDK's answers by prepay id, a request pushed out by
// a newer one for the same id, and the 60 s time-out through the clock.

#include "pages/payment/wx_sdk_util.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/fake_store_sdks.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Lets a test see whether a result has arrived without blocking on it: the optional stays empty
// until the wrapped task ends. The optional is written through a pointer, so it has to outlive the
// task.
QCoro::Task<> into(QCoro::Task<WeChatPayResult> task, std::optional<WeChatPayResult>* out) {
  *out = co_await std::move(task);
}

// Builds a complete order as a map of texts. The timestamp is a parameter so that a test can pass
// one that is not a number.
QMap<QString, QString> order(const QString& prepayId, QString timestamp = QStringLiteral("1716000000")) {
  return {{"appid", "wxapp"},    {"partnerId", "1900"},    {"prepayid", prepayId}, {"package", "Sign=WXPay"},
          {"noncestr", "nonce"}, {"timestamp", timestamp}, {"sign", "signature"}};
}

class WxSdkUtilTest : public ::testing::Test {
 protected:
  // The clock has to be reset too: the time-out test speeds it up 600 times, and a scale left
  // behind would shorten the waits of the tests that follow.
  void TearDown() override {
    platform::Services::reset();
    platform::Clock::reset();
  }
  WxSdkUtil& util() { return WxSdkUtil::getInstance(); }
  testing_support::ScopedFakeWeChatSdk sdk;
};

// Uses no fixture, so no fake SDK is put in place and the desktop's own behaviour answers. For the
// same reason the test resets the services itself at the end.
TEST(WxSdkUtilDesktopTest, TheDesktopRegistersAsANoOpAndAnswersThatWeChatIsMissingWithoutPaying) {
  WxSdkUtil& util = WxSdkUtil::getInstance();
  EXPECT_NE(await(util.initIfNeed()), nullptr);
  EXPECT_TRUE(util.isRegistered());
  EXPECT_FALSE(await(util.isWeChatInstalled()));
  EXPECT_EQ(await(util.pay(order("wx1"))).message, QStringLiteral("wechat_not_installed"));
  EXPECT_EQ(util.pendingCount(), 0);
  platform::Services::reset();
}

TEST_F(WxSdkUtilTest, RegistersOnceAndAFailedRegistrationIsTriedAgainByTheNextUse) {
  sdk->failRegistrations = 1;
  EXPECT_THROW(await(util().initIfNeed()), std::runtime_error);
  EXPECT_FALSE(util().isRegistered());
  // No registration is asked for by name here: the question about the app brings the retry with
  // it. The two registrations counted below are the failed one and this one, so the last
  // initIfNeed adds none.
  EXPECT_TRUE(await(util().isWeChatInstalled()));
  await(util().initIfNeed());
  ASSERT_EQ(sdk->registrations.size(), 2);
  EXPECT_TRUE(sdk->registrations.first().startsWith(QStringLiteral("wx")));
}

// Each case drops the key that won the case before it, which shows the order of preference; with
// none of the keys the id is empty and not an error.
TEST_F(WxSdkUtilTest, ThePartnerIdFallsBackFromPartnerIdToPartneridToMchId) {
  const struct {
    QMap<QString, QString> payInfo;
    QString expected;
  } cases[] = {
      {{{"partnerId", "A"}, {"partnerid", "B"}, {"mch_id", "C"}}, "A"},
      {{{"partnerid", "B"}, {"mch_id", "C"}}, "B"},
      {{{"mch_id", "C"}}, "C"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WxSdkUtil::partnerIdOf(c.payInfo), c.expected);
}

TEST_F(WxSdkUtilTest, AnswersArePairedWithTheirRequestsByPrepayIdAndStrangersAreIgnored) {
  std::optional<WeChatPayResult> first, second;
  auto a = into(util().pay(order("wxA")), &first);
  auto b = into(util().pay(order("wxB")), &second);
  // Both requests have to be waiting and sent before an answer is given, or the answer could
  // arrive before there is anything to pair it with.
  ASSERT_TRUE(spinUntil([&] { return util().pendingCount() == 2 && sdk->requests.size() == 2; }));
  // This refers to an element inside the fake's list, so it is only good while that list isn't
  // changed.
  const platform::WeChatPayRequest& sent = sdk->requests.first();
  EXPECT_EQ(sent.prepayId, QStringLiteral("wxA"));
  EXPECT_EQ(sent.extData, QStringLiteral("wxA"));
  EXPECT_EQ(sent.partnerId, QStringLiteral("1900"));
  // The order carries the timestamp as text, and the request carries it as a number.
  EXPECT_EQ(sent.timeStamp, 1716000000);

  sdk->answer(QStringLiteral("nobody"));
  // The later request is answered first, so pairing by order of sending would end the wrong one.
  sdk->answer(QStringLiteral("wxB"), -2, QStringLiteral("用户取消"));
  ASSERT_TRUE(spinUntil([&] { return second.has_value(); }));
  EXPECT_FALSE(first.has_value());
  EXPECT_EQ(*second, (WeChatPayResult{false, -2, QStringLiteral("用户取消"), QStringLiteral("wxB")}));

  sdk->answer(QStringLiteral("wxA"));
  ASSERT_TRUE(spinUntil([&] { return first.has_value(); }));
  EXPECT_TRUE(first->success);
  EXPECT_EQ(first->errCode, 0);
  EXPECT_EQ(util().pendingCount(), 0);
}

TEST_F(WxSdkUtilTest, ASecondRequestForTheSamePrepayIdEndsTheFirstWithAFailureAndTakesTheAnswer) {
  std::optional<WeChatPayResult> first, second;
  auto a = into(util().pay(order("wxSame")), &first);
  ASSERT_TRUE(spinUntil([&] { return sdk->requests.size() == 1; }));
  // No answer has been given at this point: the second call alone ends the first task. The second
  // then stays open under the same id and takes the one answer that follows.
  auto b = into(util().pay(order("wxSame")), &second);
  ASSERT_TRUE(spinUntil([&] { return first.has_value(); }));
  EXPECT_FALSE(first->success);
  EXPECT_EQ(first->message, WxSdkUtil::kReplaced);
  EXPECT_FALSE(second.has_value());

  sdk->answer(QStringLiteral("wxSame"));
  ASSERT_TRUE(spinUntil([&] { return second.has_value(); }));
  EXPECT_TRUE(second->success);
}

TEST_F(WxSdkUtilTest, WithoutAnAnswerWithinSixtySecondsTheRequestTimesOutAndALateAnswerFindsNothing) {
  platform::Clock::setScale(600);  // 60 s in 100 ms
  std::optional<WeChatPayResult> result;
  auto a = into(util().pay(order("wxSlow")), &result);
  ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, WeChatPayResult::failure(QStringLiteral("timeout")));
  EXPECT_EQ(util().pendingCount(), 0);
  // The entry was removed at the time-out, so the late answer must be dropped quietly and the
  // count stay at 0.
  sdk->answer(QStringLiteral("wxSlow"));
  EXPECT_EQ(util().pendingCount(), 0);
}

TEST_F(WxSdkUtilTest, LocalFailuresBecomeResultsAndLeaveNothingPending) {
  // The last column tells how far each call got: 0 where it failed before reaching the SDK, 1
  // where the SDK was called and then refused or threw. The timestamp "soon" fails while the
  // request is being built, so it belongs to the first kind.
  const struct {
    bool installed;
    bool launches;
    bool throwOnPay;
    QString timestamp;
    QString message;
    int sdkRequests;
  } cases[] = {
      {false, true, false, "1", "wechat_not_installed", 0},
      {true, false, false, "1", "launch_failed", 1},
      {true, true, false, "soon", "exception:timestamp is not a whole number", 0},
      {true, true, true, "1", "exception:bridge broke", 1},
  };
  for (const auto& c : cases) {
    sdk->installed = c.installed;
    sdk->launches = c.launches;
    sdk->throwOnPay = c.throwOnPay;
    // Cleared in each round so that the count belongs to this case alone.
    sdk->requests.clear();
    const WeChatPayResult result = await(util().pay(order("wxL", c.timestamp)));
    EXPECT_FALSE(result.success) << c.message.toStdString();
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(sdk->requests.size(), c.sdkRequests) << c.message.toStdString();
    EXPECT_EQ(util().pendingCount(), 0) << c.message.toStdString();
  }
}

}  // namespace
