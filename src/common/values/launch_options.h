#pragma once
// The roots of one run: the build settings, overridden by the command line
// (--api-root, repeatable and ordered; --backup-root, repeatable; --static-root;
// --web-root; --probe-url), and the files handed in to be imported.

#include <QString>
#include <QStringList>

#include <variant>

class LaunchOptions {
 public:
  QStringList apiRoots;
  QStringList backupRoots;
  QString staticRoot;
  QString webRoot;
  QString probeUrl;
  QStringList files;  // positional arguments: files opened with the client

  // The build settings' roots.
  static LaunchOptions defaults();

  // Parses a full argument list (program name first). Answers the options, or
  // the message that explains what was malformed.
  static std::variant<LaunchOptions, QString> parse(const QStringList& arguments);

  // The options of this run; defaults() until main sets them.
  static const LaunchOptions& current();
  static void setCurrent(const LaunchOptions& options);
};
