#pragma once
// The user profile. The server's "pwd" is read and dropped: no profile, kept
// or stored, ever holds a password.

#include <QDateTime>

#include "data/entities/wire/record.h"

enum class MemberGrade {
  ordinary,  // "1"
  member,    // "2"
};

struct QvUser {
  std::optional<qint64> id;
  std::optional<QString> userId;  // the id used everywhere else
  std::optional<QString> nickname;
  std::optional<QString> mobile;
  std::optional<QDateTime> loginTime;
  std::optional<qint64> balance;  // coins
  std::optional<QString> grade;   // the wire form of memberGrade()
  std::optional<QDateTime> gradeExpTime;
  std::optional<QString> portraitUrl;
  std::optional<QDateTime> createTime;
  std::optional<QDateTime> updateTime;

  // Dates are ISO 8601 texts; "" or null leave them empty, other text that
  // does not parse fails the profile.
  static wire::Decoded<QvUser> fromJson(const wire::Json& json);  // null gives an empty record
  // The stored profile: dates as UTC texts with milliseconds and a Z, an empty one as "".
  wire::Json toJson() const;

  // The grade "grade" names; none without one or for a value the client does not know.
  std::optional<MemberGrade> memberGrade() const;

  friend bool operator==(const QvUser&, const QvUser&) = default;
};
