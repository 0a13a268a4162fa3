#include "sanitizer_defaults.h"

#define ORVELLE_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// intercept_tls_get_addr=0: the leak checker otherwise guesses the bounds of a
// dynamically loaded library's thread-local block from the bytes before it, and
// when the heap happens to put that block 16 bytes past a page start it reads
// garbage and crashes at exit ("Tracer caught signal 11").
ORVELLE_SANITIZER_HOOK const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0";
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
void keepSanitizerDefaults() {}
}  // namespace testing_support
