/*
 * Reads date texts into local time and writes them out through a pattern or in the chat's short
 * form. formatTime relies on parse for the reading and on the platform clock for the present
 * moment, so the form it picks changes as that clock advances.
 */
#include "common/utils/tools/date_time_formatter.h"

#include "platform/clock.h"

namespace {

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString DateTimeFormatter::format(const std::optional<QDateTime>& date, const QString& pattern) {
  if (!date || !date->isValid()) return QString();
  const QDate d = date->date();
  const QTime t = date->time();
  QString out = pattern;
  // The replacements are case-sensitive, which keeps the month's "MM" apart from the minutes'
  // "mm".
  out.replace(QStringLiteral("yyyy"), QString::number(d.year()));
  out.replace(QStringLiteral("MM"), twoDigits(d.month()));
  out.replace(QStringLiteral("dd"), twoDigits(d.day()));
  out.replace(QStringLiteral("HH"), twoDigits(t.hour()));
  out.replace(QStringLiteral("mm"), twoDigits(t.minute()));
  out.replace(QStringLiteral("ss"), twoDigits(t.second()));
  out.replace(QStringLiteral("a"), t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
  return out;
}

std::optional<QDateTime> DateTimeFormatter::parse(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return std::nullopt;
  QString iso = text;
  // "2024-03-05 09:07:03" is the ISO form with a blank for the "T".
  if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(iso, Qt::ISODate);
  if (!parsed.isValid()) {
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    if (day.isValid()) parsed = day.startOfDay();
  }
  if (!parsed.isValid()) return std::nullopt;
  // A text with a zone is shifted to local time here; one without was already read as local and
  // keeps its fields.
  return parsed.toLocalTime();
}

QString DateTimeFormatter::formatTime(const QString& text) {
  const std::optional<QDateTime> time = parse(text);
  if (!time) return text;
  const qint64 agoMs = platform::Clock::nowMs() - time->toMSecsSinceEpoch();
  const QString clock = twoDigits(time->time().hour()) + QLatin1Char(':') + twoDigits(time->time().minute());
  // 59 min 59 s ago still gives the bare clock, such as "09:07"; exactly one hour ago, or a moment
  // ahead of now, gets the date in front, as in "3月5日 09:07".
  if (agoMs >= 0 && agoMs < 60LL * 60 * 1000) return clock;
  return QStringLiteral("%1月%2日 ").arg(time->date().month()).arg(time->date().day()) + clock;
}
