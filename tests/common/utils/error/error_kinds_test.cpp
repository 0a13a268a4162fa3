/*
 * Checks how transport failures, HTTP statuses and business codes turn into error kinds, and how
 * those kinds compare, print and travel. The table tests feed their inputs through
 * HttpError::fromTransport or CommonError::fromCode and give the result to one helper that
 * compares code and message. The later tests build on those kinds: they list them in a
 * RequestExtra, wrap both in an ErrorEvent, and pass such events to ErrorPasser, which a listener
 * on the global bus hears once the event loop has run.
 */
#include "data/net/error_entity.h"
#include "data/net/error_event.h"
#include "platform/event_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

struct Expected {
  int code;
  const char* message;
};

// Takes the kind by its base, so one check serves both families. The family itself is not
// compared: the two 401 kinds differ here only by their message, 无权限 against 未登录.
void expectKind(const ErrorEntity& kind, Expected expected, const std::string& what) {
  EXPECT_EQ(kind.code(), expected.code) << what;
  EXPECT_EQ(kind.message(), QString::fromUtf8(expected.message)) << what;
}

TEST(HttpError, EveryTransportFailureHasItsKind) {
  // badCertificate shares code -1 and its text with unknown. badResponse is left out because its
  // kind depends on a status as well.
  const std::pair<TransportFailure, Expected> cases[] = {
      {TransportFailure::connectionTimeout, {-3, "连接超时"}},
      {TransportFailure::sendTimeout, {-4, "发送数据超时"}},
      {TransportFailure::receiveTimeout, {-5, "相应超时"}},
      {TransportFailure::badCertificate, {-1, "未知的错误"}},
      {TransportFailure::cancel, {-2, "请求取消"}},
      {TransportFailure::connectionError, {-6, "本地网络错误"}},
      {TransportFailure::unknown, {-1, "未知的错误"}},
  };
  for (const auto& [failure, expected] : cases) {
    const HttpError& kind = HttpError::fromTransport(failure);
    EXPECT_TRUE(kind.isHttpError());
    expectKind(kind, expected, std::to_string(int(failure)));
  }
}

TEST(HttpError, ABadResponseGoesByItsStatus) {
  // There is no fallback by hundreds: 402, 501 and 504 sit beside listed statuses and still give
  // -1, as do 0 and a missing status.
  const std::pair<std::optional<int>, Expected> cases[] = {
      {400, {400, "错误的请求"}}, {401, {401, "无权限"}},         {403, {403, "服务器拒绝执行"}},
      {404, {404, "资源不存在"}}, {405, {405, "请求方法被禁止"}}, {500, {500, "服务器内部错误"}},
      {502, {502, "无效的请求"}}, {503, {503, "服务器挂了"}},     {505, {505, "不支持HTTP协议请求"}},
      {402, {-1, "未知的错误"}},  {501, {-1, "未知的错误"}},      {504, {-1, "未知的错误"}},
      {302, {-1, "未知的错误"}},  {0, {-1, "未知的错误"}},        {std::nullopt, {-1, "未知的错误"}},
  };
  for (const auto& [status, expected] : cases) {
    expectKind(HttpError::fromTransport(TransportFailure::badResponse, status), expected,
               status ? std::to_string(*status) : "no status");
  }
  // A status only counts for a bad response.
  expectKind(HttpError::fromTransport(TransportFailure::receiveTimeout, 404), {-5, "相应超时"}, "time-out with 404");
}

TEST(CommonError, OnlyTheListedBusinessCodesAreReported) {
  // The two families number their kinds apart: 501 is 参数不合法 here, but unknown as an HTTP status.
  const std::pair<int, Expected> reported[] = {
      {401, {401, "未登录"}},     {500, {500, "系统错误"}},       {501, {501, "参数不合法"}},
      {801, {801, "日期转错误"}}, {802, {802, "手机号格式错误"}},
  };
  for (const auto& [code, expected] : reported) {
    const CommonError& kind = CommonError::fromCode(code);
    expectKind(kind, expected, std::to_string(code));
    EXPECT_TRUE(kind.isCommonError());
    EXPECT_TRUE(kind.isReported()) << code;
  }
  // 403, 404 and 502 have kinds as HTTP statuses but not as business codes. 0 must come back as
  // unknown too, not as the match-all kind, whose code is also 0.
  for (const int code : {403, 404, 600, 0, -1, 200, 502}) {
    const CommonError& kind = CommonError::fromCode(code);
    expectKind(kind, {-1, "未知的错误"}, std::to_string(code));
    EXPECT_FALSE(kind.isReported()) << code;
  }
}

TEST(ErrorEntity, MatchAllKindsAndEqualityByFamilyAndCode) {
  expectKind(HttpError::all(), {0, "匹配所有类型"}, "http match-all");
  expectKind(CommonError::all(), {0, "匹配所有类型"}, "common match-all");
  EXPECT_FALSE(CommonError::all().isReported());

  // Both match-all kinds have code 0 and the same text, so the family alone keeps them unequal.
  EXPECT_NE(ErrorEntity(HttpError::all()), ErrorEntity(CommonError::all()));
  EXPECT_NE(ErrorEntity(HttpError::unauthorized()), ErrorEntity(CommonError::notLogin()));
  // Same code and same text as notLogin(), but a plain ErrorEntity belongs to neither family, and
  // that is enough to differ.
  EXPECT_NE(ErrorEntity(401, QStringLiteral("未登录")), ErrorEntity(CommonError::notLogin()));
  // A copy, even one held as the base, keeps its family.
  const ErrorEntity copy = HttpError::fromTransport(TransportFailure::badResponse, 404);
  EXPECT_EQ(copy, HttpError::notFound());
  EXPECT_TRUE(copy.isHttpError());
  // Compares addresses: fromTransport returns a reference to the very object that cancel()
  // returns.
  EXPECT_EQ(&HttpError::fromTransport(TransportFailure::cancel), &HttpError::cancel()) << "one shared constant";
}

TEST(ErrorEntity, TextFormsLetterForLetter) {
  EXPECT_EQ(HttpError::connectTimeout().toString(), QStringLiteral("{message:连接超时,code:-3}"));
  EXPECT_EQ(CommonError::dateConvert().toString(), QStringLiteral("{message:日期转错误,code:801}"));

  RequestExtra extra;
  // While requestStartTime is unset, its part is missing from the text altogether.
  EXPECT_EQ(extra.toString(), QStringLiteral("{tipUseErrors: []}"));
  extra.tipUseErrors = {HttpError::all(), CommonError::all()};
  // A time in milliseconds does not fit in 32 bits, so narrowing it anywhere on the way would show
  // in the text.
  extra.requestStartTime = 1700000000000;
  EXPECT_EQ(extra.toString(),
            QStringLiteral("{tipUseErrors: [{message:匹配所有类型,code:0}, {message:匹配所有类型,code:0}], "
                           "requestStartTime: 1700000000000}"));

  const ErrorEvent event{HttpError::receiveTimeout(), extra, QStringLiteral("http://127.0.0.1:18081/portal/x?a=1")};
  EXPECT_EQ(
      event.toString(),
      QStringLiteral("{errorEntity:{message:相应超时,code:-5},extra:{tipUseErrors: [{message:匹配所有类型,code:0}, "
                     "{message:匹配所有类型,code:0}], requestStartTime: 1700000000000}},url:"
                     "http://127.0.0.1:18081/portal/x?a=1"));
}

TEST(RequestExtra, ListsOnlyTheVeryKind) {
  RequestExtra extra;
  EXPECT_FALSE(extra.lists(HttpError::all()));
  extra.tipUseErrors = {HttpError::all(), HttpError::notFound()};
  EXPECT_TRUE(extra.lists(HttpError::all()));
  // The lookup goes by equality, so a kind made from a 404 status is found as notFound(). A listed
  // all() matches just itself: unknown() is not found, and a caller who wants the match-all has to
  // ask for it separately.
  EXPECT_TRUE(extra.lists(HttpError::fromTransport(TransportFailure::badResponse, 404)));
  EXPECT_FALSE(extra.lists(CommonError::all()));
  EXPECT_FALSE(extra.lists(HttpError::unknown()));
}

TEST(ErrorPasser, PutsTheEventOnTheGlobalBusAfterTheStep) {
  QObject service;
  QList<ErrorEvent> heard;
  BUS().on<ErrorEvent>(&service, [&](const ErrorEvent& e) { heard << e; });

  RequestExtra extra;
  extra.tipUseErrors = {HttpError::all()};
  ErrorPasser::on({CommonError::fromCode(801), extra, QStringLiteral("http://h/portal/a")});
  ErrorPasser::on(
      {HttpError::fromTransport(TransportFailure::connectionError), {}, QStringLiteral("http://h/portal/b")});
  // Both events are still waiting here: on() returns before the listener runs.
  EXPECT_TRUE(heard.isEmpty());

  // No exec() runs in this test, so the event loop is turned by hand to let the deliveries
  // through. They must arrive in the order they were passed.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(heard.size(), 2);
  EXPECT_EQ(heard[0].errorEntity, CommonError::dateConvert());
  EXPECT_EQ(heard[0].errorEntity.message(), QStringLiteral("日期转错误"));
  EXPECT_TRUE(heard[0].extra.lists(HttpError::all()));
  EXPECT_EQ(heard[0].url, QStringLiteral("http://h/portal/a"));
  EXPECT_EQ(heard[1].errorEntity, HttpError::networkError());
}

}  // namespace
