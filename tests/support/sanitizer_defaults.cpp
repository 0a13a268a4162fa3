#include "sanitizer_defaults.h"

#include "sanitizer_reports.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#define ORVELLE_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Every report goes to a file of its own, <folder>/asan.<pid> or <folder>/ubsan.<pid>,
// where the suite's script finds it after the run, also one of a program that a test
// started and whose end the test never looked at. A program that dies of a report
// copies it to standard error as well, so that ctest shows it with the failure.
namespace {

constexpr const char* kReportFolder = ORVELLE_SANITIZER_REPORTS;

void copyReport(const char* tool) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/%s.%d", kReportFolder, tool, int(getpid()));
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    if (write(STDERR_FILENO, chunk, size_t(n)) < 0) break;
  close(fd);
}

void copyReports() {
  copyReport("asan");
  copyReport("ubsan");
}

using SetReportPath = void (*)(const char*);
using SetDeathCallback = int (*)(void (*)());

// UBSan's library keeps its own copy of the sanitizers' common settings and, beside
// AddressSanitizer, reads no report path from its options: its copy is set by hand.
void routeUbsanReports() {
  void* ubsan = dlopen("libubsan.so.1", RTLD_NOLOAD | RTLD_LAZY);
  if (!ubsan) return;
  if (auto set = reinterpret_cast<SetReportPath>(dlsym(ubsan, "__sanitizer_set_report_path")))
    set(ORVELLE_SANITIZER_REPORTS "/ubsan");
  if (auto set = reinterpret_cast<SetDeathCallback>(dlsym(ubsan, "__sanitizer_set_death_callback"))) set(copyReports);
  dlclose(ubsan);
}

// Before main, so that a program linking this file needs to call nothing.
const bool reportsRouted = [] {
  // Before the first report: a sanitizer opens its report file when it has one to write.
  mkdir(kReportFolder, 0755);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(copyReports);
#endif
  routeUbsanReports();
  return true;
}();

}  // namespace

// intercept_tls_get_addr=0: the leak checker otherwise guesses the bounds of a
// dynamically loaded library's thread-local block from the bytes before it, and
// when the heap happens to put that block 16 bytes past a page start it reads
// garbage and crashes at exit ("Tracer caught signal 11").
ORVELLE_SANITIZER_HOOK const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
         ":log_path=" ORVELLE_SANITIZER_REPORTS "/asan";
}

ORVELLE_SANITIZER_HOOK const char* __lsan_default_options() { return "print_suppressions=0"; }

// Leaks inside system libraries that outlive the test process, not ours.
ORVELLE_SANITIZER_HOOK const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libgobject\n"
         "leak:libgio\n"
         "leak:libsecret\n"
         "leak:libpulse\n"
         "leak:libgstreamer\n"
         "leak:libespeak-ng\n"
         // The PDF module keeps the loader of a document that fails to open.
         "leak:QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown\n"
         "leak:QPdfDocumentPrivate::tryLoadDocument\n";
}

ORVELLE_SANITIZER_HOOK const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace testing_support {
void keepSanitizerDefaults() { (void)reportsRouted; }
}  // namespace testing_support
