#pragma once
// Copies of the client run as programs of their own against the sample service,
// on one profile in a home of the case's own, offscreen; each copy's output is
// kept as it comes. The copies still running are killed when the case ends.

#include "platform/single_instance.h"
#include "sample_service.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <vector>

namespace testing_support {

class ClientProcesses : public ::testing::Test {
 protected:
  struct Copy {
    std::unique_ptr<QProcess> process;
    QByteArray out;
    QByteArray err;
  };

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    for (const std::string& root : service.apiRoots()) roots << "--api-root" << QString::fromStdString(root);
    for (const std::string& root : service.backupRoots()) roots << "--backup-root" << QString::fromStdString(root);
    roots << "--static-root" << QString::fromStdString(service.root("static"));
    roots << "--web-root" << QString::fromStdString(service.root("web"));
    roots << "--probe-url" << QString::fromStdString(service.root("probe"));
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    environment.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home.path() + "/in");
  }
  void TearDown() override {
    for (auto& copy : copies) {
      if (copy->process->state() != QProcess::NotRunning) {
        ::kill(pid_t(copy->process->processId()), SIGCONT);
        copy->process->kill();
        copy->process->waitForFinished();
      }
    }
    service.stop();
  }

  // Starts `program` with the service's roots and then `arguments`.
  Copy& launch(const QString& program, const QStringList& arguments) {
    auto& copy = copies.emplace_back(std::make_unique<Copy>());
    copy->process = std::make_unique<QProcess>();
    QProcess* process = copy->process.get();
    Copy* kept = copy.get();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(home.path() + "/in");
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process, kept] { kept->out += process->readAllStandardOutput(); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, kept] { kept->err += process->readAllStandardError(); });
    process->start(program, roots + arguments);
    EXPECT_TRUE(process->waitForStarted());
    return *copy;
  }
  // Waits for the copy's end; false when it is still running after the bound.
  static bool ended(Copy& copy) {
    return spinUntil([&] { return copy.process->state() == QProcess::NotRunning; }, 120'000);
  }
  static void signal(Copy& copy, int number) { ::kill(pid_t(copy.process->processId()), number); }

  // Waits until a copy holds the profile's lock and listens.
  bool running() {
    const QString socket = QDir::tempPath() + QLatin1Char('/') + platform::SingleInstance::serverName(profile());
    return spinUntil(
        [&] { return QFileInfo::exists(platform::SingleInstance::lockPath(profile())) && QFileInfo::exists(socket); });
  }
  QString profile() const { return home.path() + "/.local/share/orvelle/orvelle"; }

  sample::SampleService service;
  QTemporaryDir home;
  QStringList roots;
  QProcessEnvironment environment;
  std::vector<std::unique_ptr<Copy>> copies;
};

}  // namespace testing_support
