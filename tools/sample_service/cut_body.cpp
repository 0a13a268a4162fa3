/*
 * Turns a finished answer into one that announces its full length and then ends early, by moving
 * the body into a content provider that gives up after `bytes` bytes.
 */
#include "cut_body.h"

#include <algorithm>
#include <memory>
#include <string>

namespace sample {

void cutBodyAfter(httplib::Response& res, size_t bytes) {
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::string type = res.get_header_value("Content-Type");
  // Counted per answer: a ranged answer is cut after `bytes` of its own body too.
  auto sent = std::make_shared<size_t>(0);
  res.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                           [body, bytes, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (*sent >= bytes) return false;
                             // With `bytes` 100 and a 1000-byte body, the first call sends 100 and
                             // returns false, which ends the answer 900 bytes short.
                             const size_t n = std::min(length, bytes - *sent);
                             sink.write(body->data() + offset, n);
                             *sent += n;
                             return *sent < bytes;
                           });
}

}  // namespace sample
