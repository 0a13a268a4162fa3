#pragma once
// Dates and times as the lists and records show them.

#include <QDateTime>
#include <QString>

#include <optional>

class DateTimeFormatter {
 public:
  // "" without a date; otherwise `pattern` with "yyyy", "MM", "dd", "HH" (0-23),
  // "mm" and "ss" replaced, in that order, by the date's two-digit fields (the
  // year in full), and last every "a" by "AM" before noon, else "PM".
  static QString format(const std::optional<QDateTime>& date, const QString& pattern);

  // A date and time text as the chat shows it: "HH:mm" when it lies 0 to 59
  // whole minutes before now, else "M月d日 HH:mm". A text that reads as no date
  // comes back unchanged.
  static QString formatTime(const QString& text);

  // The local date and time a text names ("2024-03-05 09:07:03", ISO 8601 with
  // "T", optional fractions and zone, or a date alone); none when it names none.
  static std::optional<QDateTime> parse(const QString& text);
};
