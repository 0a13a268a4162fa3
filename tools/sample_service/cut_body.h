#pragma once
// The "cut" fault: an answer that announces its whole length but whose
// connection ends after the first bytes of the body.

#include <httplib.h>

#include <cstddef>

namespace sample {

// Keeps `res`'s status and headers; only `bytes` of its body are ever sent.
void cutBodyAfter(httplib::Response& res, size_t bytes);

}  // namespace sample
