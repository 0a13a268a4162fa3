/*
 * Turns a file's bytes into a short quoted tag and answers with the bytes, or with a bare 304 when
 * the request already names that tag.
 */
#include "file_caching.h"

#include <QCryptographicHash>

namespace sample {

std::string entityTagOf(const std::string& bytes) {
  // Keeps 16 hex digits, the first 8 of SHA-1's 20 bytes.
  const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
  return "\"" + digest.toStdString() + "\"";
}

void answerCachedFile(const httplib::Request& req, httplib::Response& res, const std::string& bytes,
                      const std::string& contentType, CachingHeaders headers) {
  // Set before the tag check, so that a 304 carries the lifetime too.
  res.set_header("Cache-Control", "max-age=" + std::to_string(headers.maxAgeSeconds));
  if (headers.entityTag) {
    const std::string tag = entityTagOf(bytes);
    res.set_header("ETag", tag);
    if (req.get_header_value("If-None-Match") == tag) {
      res.status = 304;
      return;
    }
  }
  res.set_content(bytes, contentType);
}

}  // namespace sample
