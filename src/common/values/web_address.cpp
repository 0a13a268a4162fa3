/*
 * Accepts a URL only when it is valid, names a host and has the scheme http or https.
 */
#include "common/values/web_address.h"

bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> webAddress(const QString& text) {
  // Strict mode refuses malformed text instead of repairing it.
  QUrl url(text, QUrl::StrictMode);
  if (!isWebAddress(url)) return std::nullopt;
  return url;
}
