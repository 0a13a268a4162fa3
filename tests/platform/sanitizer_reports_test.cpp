// The suite's sanitizers: a report of either goes to a file of its own in the build's
// report folder, where the suite's script finds it after the run, and the program
// that dies of it copies it to its standard error, where ctest shows it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <climits>

#include "sanitizer_reports.h"
#include "support/async.h"

namespace {

// Run only as the child of the case below, which names the fault.
TEST(SanitizerReports, DISABLED_Fault) {
  const QByteArray fault = qgetenv("ORVELLE_SANITIZER_FAULT");
  if (fault == "overflow") {
    volatile int big = INT_MAX;
    volatile int one = 1;
    const int sum = big + one;
    std::printf("%d\n", sum);
  } else if (fault == "heap") {
    int* two = new int[2];
    volatile int past = 2;
    const int read = two[past];
    delete[] two;
    std::printf("%d\n", read);
  }
}

TEST(SanitizerReports, AReportGoesToAFileOfItsOwnAndToStandardError) {
  struct Case {
    const char* fault;
    const char* tool;
    const char* words;
  };
  const Case cases[] = {{"overflow", "ubsan", "signed integer overflow"}, {"heap", "asan", "heap-buffer-overflow"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVELLE_SANITIZER_FAULT"), QString::fromLatin1(c.fault));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SanitizerReports.DISABLED_Fault")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    ASSERT_TRUE(testing_support::spinUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_NE(child.exitCode(), 0) << "a report ends the program";
    EXPECT_TRUE(child.readAllStandardError().contains(c.words));

    QFile report(QStringLiteral(ORVELLE_SANITIZER_REPORTS "/%1.%2").arg(QLatin1String(c.tool)).arg(pid));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << report.fileName().toStdString();
    EXPECT_TRUE(report.readAll().contains(c.words));
    // Made on purpose: the suite's run must not count it.
    report.remove();
  }
}

}  // namespace
