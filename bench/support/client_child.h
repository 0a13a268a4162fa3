#pragma once
// The client started as a child process of a benchmark, as a user starts it: in
// a fresh home, with the roots of a sample service that the benchmark runs for
// all its children.

#include "common/values/launch_options.h"
#include "sample_service.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace bench_support {

// Started on first use; never torn down, since children may still be connected.
inline sample::SampleService& childrenService() {
  static sample::SampleService* one = [] {
    auto* made = new sample::SampleService;
    if (!made->start()) std::abort();
    return made;
  }();
  return *one;
}

// The command-line options that point the client at `service`.
inline QStringList rootArguments(const sample::SampleService& service) {
  QStringList arguments;
  for (const std::string& root : service.apiRoots()) arguments << "--api-root" << QString::fromStdString(root);
  for (const std::string& root : service.backupRoots()) arguments << "--backup-root" << QString::fromStdString(root);
  arguments << "--static-root" << QString::fromStdString(service.root("static"));
  arguments << "--web-root" << QString::fromStdString(service.root("web"));
  arguments << "--probe-url" << QString::fromStdString(service.root("probe"));
  return arguments;
}

// This environment with HOME and the XDG folders in `home`: a first launch.
inline QProcessEnvironment freshHome(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("XDG_CONFIG_HOME", home + "/.config");
  environment.insert("XDG_DATA_HOME", home + "/.local/share");
  environment.insert("XDG_CACHE_HOME", home + "/.cache");
  environment.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"));
  return environment;
}

// In the child: the client's name and the roots its parent gave, as main sets them.
inline bool takeRootsFromArguments() {
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));
  QStringList arguments = QApplication::arguments();
  arguments.removeAt(1);  // --child=<name>
  const auto parsed = LaunchOptions::parse(arguments);
  if (!std::holds_alternative<LaunchOptions>(parsed)) return false;
  LaunchOptions::setCurrent(std::get<LaunchOptions>(parsed));
  return true;
}

}  // namespace bench_support
