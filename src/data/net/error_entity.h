#pragma once
// The kinds of failure of an API request: a transport kind when the request
// itself failed, a business kind when the service answered with a code other
// than 200. Each kind is one shared constant; two kinds are equal when they
// are of the same family and have the same code, so an HttpError and a
// CommonError with one code differ. Copies keep their family.

#include <QString>

#include <optional>

class ErrorEntity {
 public:
  enum class Family { entity, http, common };

  ErrorEntity(int code, QString message) : ErrorEntity(Family::entity, code, std::move(message)) {}

  int code() const { return code_; }
  const QString& message() const { return message_; }
  Family family() const { return family_; }
  bool isHttpError() const { return family_ == Family::http; }
  bool isCommonError() const { return family_ == Family::common; }

  bool operator==(const ErrorEntity& other) const { return family_ == other.family_ && code_ == other.code_; }

  // "{message:" + message + ",code:" + code + "}"
  QString toString() const;

 protected:
  ErrorEntity(Family family, int code, QString message) : family_(family), code_(code), message_(std::move(message)) {}

 private:
  Family family_;
  int code_;
  QString message_;
};

// How the HTTP client says that a request failed.
enum class TransportFailure {
  connectionTimeout,
  sendTimeout,
  receiveTimeout,
  badCertificate,
  badResponse,  // an HTTP status outside 200 to 299
  cancel,
  connectionError,
  unknown,
  // An answer larger than the client takes: ended as it arrived, never read.
  tooLarge,
};

class HttpError : public ErrorEntity {
 public:
  static const HttpError& all();                      // 0, the match-all kind of "tipUseErrors"; never given
  static const HttpError& unknown();                  // -1
  static const HttpError& cancel();                   // -2
  static const HttpError& connectTimeout();           // -3
  static const HttpError& sendTimeout();              // -4
  static const HttpError& receiveTimeout();           // -5
  static const HttpError& networkError();             // -6
  static const HttpError& badRequest();               // 400
  static const HttpError& unauthorized();             // 401
  static const HttpError& forbidden();                // 403
  static const HttpError& notFound();                 // 404
  static const HttpError& methodNotAllowed();         // 405
  static const HttpError& internalServerError();      // 500
  static const HttpError& badGateway();               // 502
  static const HttpError& serviceUnavailable();       // 503
  static const HttpError& httpVersionNotSupported();  // 505

  // The kind of a failed request; a bad response goes by its status, and a
  // status without a kind of its own (402, 501, 504...) or none is unknown().
  static const HttpError& fromTransport(TransportFailure failure, std::optional<int> status = std::nullopt);

 private:
  HttpError(int code, QString message) : ErrorEntity(Family::http, code, std::move(message)) {}
};

class CommonError : public ErrorEntity {
 public:
  static const CommonError& all();              // 0, the match-all kind of "tipUseErrors"; never given
  static const CommonError& notLogin();         // 401
  static const CommonError& systemError();      // 500
  static const CommonError& illegalArgument();  // 501
  static const CommonError& dateConvert();      // 801
  static const CommonError& mobileFormat();     // 802
  static const CommonError& unknown();          // -1: every other code; never reported

  // The kind of an answer's business code (200 included: the caller tests it first).
  static const CommonError& fromCode(int code);

  // Whether an answer of this kind is reported as an error event.
  bool isReported() const { return code() != unknown().code() && code() != all().code(); }

 private:
  CommonError(int code, QString message) : ErrorEntity(Family::common, code, std::move(message)) {}
};
