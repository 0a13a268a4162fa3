/*
 * Formats messages into records of lines and sends them to standard error or an installed sink. A
 * disabled logger stops in log(), before any formatting.
 */
#include "platform/logger.h"

#include "platform/clock.h"

#include <cstdio>

namespace {

// Empty until setSink() fills it; being a function-local static, it is ready for the first record,
// however early.
LogManager::Sink& sink() {
  static LogManager::Sink s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::info:
      return "INFO";
    case LogLevel::error:
      return "ERROR";
  }
  return "";
}

}  // namespace

void LogManager::output(LogLevel level, const QStringList& lines) {
  if (sink()) {
    sink()(level, lines);
    return;
  }
  // Joined first, so the record goes out in a single write.
  const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
  std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

void LogManager::setSink(Sink s) { sink() = std::move(s); }

QStringList Logger::print(LogLevel level, const QString& message) {
  QStringList lines;
  lines << QStringLiteral("[%1 %2]").arg(QLatin1String(levelName(level)),
                                         platform::Clock::now().toString(QStringLiteral("HH:mm:ss.zzz")));
  const QStringList body = message.split(QLatin1Char('\n'));
  // "a\nb" gives three lines with the head; an empty message still gives one indented line.
  for (const QString& line : body) lines << QStringLiteral("  ") + line;
  return lines;
}

void Logger::log(LogLevel level, const QString& message) const {
  if (!enabled_) return;
  LogManager::output(level, print(level, message));
}

const Logger& logger() {
  static const Logger instance;
  return instance;
}
