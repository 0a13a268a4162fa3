#pragma once
// The global logger. Development builds print readable records to standard
// error; a release build (NDEBUG) writes nothing at all.

#include <QString>
#include <QStringList>

#include <functional>

enum class LogLevel { debug, info, error };

// Where printed records go: standard error, or a sink that tests install.
class LogManager {
 public:
  using Sink = std::function<void(LogLevel level, const QStringList& lines)>;

  static void output(LogLevel level, const QStringList& lines);
  // An empty sink restores standard error.
  static void setSink(Sink sink);
};

class Logger {
 public:
#ifdef NDEBUG
  static constexpr bool kDevelopmentBuild = false;
#else
  static constexpr bool kDevelopmentBuild = true;
#endif

  explicit Logger(bool developmentBuild = kDevelopmentBuild) : enabled_(developmentBuild) {}

  void debug(const QString& message) const { log(LogLevel::debug, message); }
  void info(const QString& message) const { log(LogLevel::info, message); }
  void error(const QString& message) const { log(LogLevel::error, message); }

  // One record: a head line with level and time, then each line of the message indented.
  static QStringList print(LogLevel level, const QString& message);

 private:
  void log(LogLevel level, const QString& message) const;

  bool enabled_;
};

// The one logger of the application, made on first use.
const Logger& logger();
