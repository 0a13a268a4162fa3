#pragma once
// The roots that the whole client reads: the current API root (base of every API
// request), the web root (share links) and the two pages of the static root.
// Set at start-up and on every root switch; interface thread only.

#include <QString>

class DomainConfig {
 public:
  static const QString& apiRoot();
  static const QString& webDomain();
  static const QString& privacyUrl();  // static root + "download/privacy.html"
  static const QString& userUrl();     // static root + "download/user.html"

  // Sets all four from the API root, the web root and the static root, in this order.
  static void resetDomains(const QString& apiRoot, const QString& webDomain, const QString& staticRoot);
};
