#pragma once

// The sanitizers read their settings before main runs; the test programs carry
// theirs in the binary so that ctest, a debugger and a direct run all check the
// same way (see sanitizer_defaults.cpp).
namespace testing_support {
// Referenced from the test main so that the linker keeps the defaults.
void keepSanitizerDefaults();
}  // namespace testing_support
