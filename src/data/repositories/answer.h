#pragma once
// How the repositories read an answer's `data`: into a record, a list of records,
// a list of texts or an integer. An answer whose data does not fit what the
// endpoint promises throws AnswerError; a transport failure is the client's
// HttpFailure and passes through untouched.

#include "data/entities/response_info.h"
#include "data/net/error_entity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

class AnswerError : public std::exception {
 public:
  AnswerError(QString path, QString reason);

  // The endpoint ("portal/comments") and why its data was refused.
  const QString& path() const { return path_; }
  const QString& reason() const { return reason_; }

  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString path_;
  QString reason_;
  QByteArray what_;
};

// An envelope whose data has been read into a record: the answers that callers
// test by their code (a chapter's files, a book's detail, a prepared payment).
template <typename T>
struct TypedResponseInfo {
  std::optional<qint64> code;
  std::optional<QString> message;
  T data{};

  bool isSuccess() const { return code == 200; }
  friend bool operator==(const TypedResponseInfo&, const TypedResponseInfo&) = default;
};

namespace answer {

// The "tipUseErrors" of the endpoint table: transport failures only, or
// transport failures and business codes.
QList<ErrorEntity> transportTips();
QList<ErrorEntity> transportAndBusinessTips();

// Whether an absent `data` gives an empty record or fails the call.
enum class Data { emptyWhenAbsent, objectRequired };

[[noreturn]] void refuse(const QString& path, const QString& reason);
void requireObject(const ResponseInfo& info, const QString& path);

// `data` decoded by T::fromJson; a decoding fault throws AnswerError.
template <typename T>
T record(const ResponseInfo& info, const QString& path, Data rule = Data::emptyWhenAbsent) {
  if (rule == Data::objectRequired) requireObject(info, path);
  wire::Decoded<T> decoded = T::fromJson(info.data);
  if (!decoded) refuse(path, decoded.error().text());
  return std::move(decoded).value();
}

// `data` as a list of T; an absent list is empty.
template <typename T>
QList<T> records(const ResponseInfo& info, const QString& path) {
  wire::Decoded<QList<T>> decoded = T::listFromJson(info.data);
  if (!decoded) refuse(path, decoded.error().text());
  return std::move(decoded).value();
}

// The envelope with its code and message kept and its data read as a T.
template <typename T>
TypedResponseInfo<T> typed(const ResponseInfo& info, T data) {
  return {info.code, info.message, std::move(data)};
}

// `data` as a list of texts; absent gives an empty list.
QStringList texts(const ResponseInfo& info, const QString& path);
// `data` as an integer; absent gives none.
std::optional<qint64> integer(const ResponseInfo& info, const QString& path);

}  // namespace answer
