/*
 * Defines the shared constants for the kinds of failure and picks one for a given failure.
 * fromTransport() serves requests that failed in transport or by HTTP status, fromCode() the
 * business codes of answers. Both return references to the constants, so nothing is copied and the
 * caller owns nothing.
 */
#include "data/net/error_entity.h"

QString ErrorEntity::toString() const {
  return QStringLiteral("{message:") + message_ + QStringLiteral(",code:") + QString::number(code_) + QLatin1Char('}');
}

// Defines one accessor. Its static local is built on the first call, safely even if threads race
// for it, and lives until the program ends, so the returned reference may be kept. As a member
// function it can reach the private constructor.
#define ORVELLE_KIND(Class, name, code, text)            \
  const Class& Class::name() {                           \
    static const Class kind(code, QStringLiteral(text)); \
    return kind;                                         \
  }

// Equality compares family and code but not the text, so two rows of one class must not share a
// code.
ORVELLE_KIND(HttpError, all, 0, "匹配所有类型")
ORVELLE_KIND(HttpError, unknown, -1, "未知的错误")
ORVELLE_KIND(HttpError, cancel, -2, "请求取消")
ORVELLE_KIND(HttpError, connectTimeout, -3, "连接超时")
ORVELLE_KIND(HttpError, sendTimeout, -4, "发送数据超时")
ORVELLE_KIND(HttpError, receiveTimeout, -5, "相应超时")
ORVELLE_KIND(HttpError, networkError, -6, "本地网络错误")
ORVELLE_KIND(HttpError, badRequest, 400, "错误的请求")
ORVELLE_KIND(HttpError, unauthorized, 401, "无权限")
ORVELLE_KIND(HttpError, forbidden, 403, "服务器拒绝执行")
ORVELLE_KIND(HttpError, notFound, 404, "资源不存在")
ORVELLE_KIND(HttpError, methodNotAllowed, 405, "请求方法被禁止")
ORVELLE_KIND(HttpError, internalServerError, 500, "服务器内部错误")
ORVELLE_KIND(HttpError, badGateway, 502, "无效的请求")
ORVELLE_KIND(HttpError, serviceUnavailable, 503, "服务器挂了")
ORVELLE_KIND(HttpError, httpVersionNotSupported, 505, "不支持HTTP协议请求")

ORVELLE_KIND(CommonError, all, 0, "匹配所有类型")
ORVELLE_KIND(CommonError, notLogin, 401, "未登录")
ORVELLE_KIND(CommonError, systemError, 500, "系统错误")
ORVELLE_KIND(CommonError, illegalArgument, 501, "参数不合法")
ORVELLE_KIND(CommonError, dateConvert, 801, "日期转错误")
ORVELLE_KIND(CommonError, mobileFormat, 802, "手机号格式错误")
ORVELLE_KIND(CommonError, unknown, -1, "未知的错误")

#undef ORVELLE_KIND

const HttpError& HttpError::fromTransport(TransportFailure failure, std::optional<int> status) {
  // Just badResponse leaves this switch and goes by status; for the other failures a given status
  // is ignored, so sendTimeout with 500 is still sendTimeout(). A new enumerator without a case
  // would also fall through to the status codes.
  switch (failure) {
    case TransportFailure::connectionTimeout:
      return connectTimeout();
    case TransportFailure::sendTimeout:
      return sendTimeout();
    case TransportFailure::receiveTimeout:
      return receiveTimeout();
    case TransportFailure::cancel:
      return cancel();
    case TransportFailure::connectionError:
      return networkError();
    case TransportFailure::badCertificate:
    case TransportFailure::unknown:
    case TransportFailure::tooLarge:
      return unknown();
    case TransportFailure::badResponse:
      break;
  }
  // A missing status becomes -1, which matches no case and ends in unknown(); 404 gives
  // notFound().
  switch (status.value_or(-1)) {
    case 400:
      return badRequest();
    case 401:
      return unauthorized();
    case 403:
      return forbidden();
    case 404:
      return notFound();
    case 405:
      return methodNotAllowed();
    case 500:
      return internalServerError();
    case 502:
      return badGateway();
    case 503:
      return serviceUnavailable();
    case 505:
      return httpVersionNotSupported();
    default:
      return unknown();
  }
}

// A code without a case, such as 0 or 403, gives unknown(), for which isReported() is false. So a
// new kind needs a case here as well as its constant, or its answers go unreported.
const CommonError& CommonError::fromCode(int code) {
  switch (code) {
    case 401:
      return notLogin();
    case 500:
      return systemError();
    case 501:
      return illegalArgument();
    case 801:
      return dateConvert();
    case 802:
      return mobileFormat();
    default:
      return unknown();
  }
}
