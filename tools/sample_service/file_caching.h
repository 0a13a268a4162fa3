#pragma once
// Caching headers of the files on the static host: an entity tag from the bytes,
// a lifetime, and 304 for a client that already holds the same bytes.

#include <httplib.h>

#include <string>

namespace sample {

struct CachingHeaders {
  int maxAgeSeconds = 86400;
  bool entityTag = true;
};

// Answers `bytes` with the headers, or 304 without a body when the request's
// "If-None-Match" names the bytes' tag.
void answerCachedFile(const httplib::Request& req, httplib::Response& res, const std::string& bytes,
                      const std::string& contentType, CachingHeaders headers = {});

// The tag the answer carries for `bytes`, quoted.
std::string entityTagOf(const std::string& bytes);

}  // namespace sample
