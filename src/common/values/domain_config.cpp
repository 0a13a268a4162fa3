/*
 * Keeps the client's four root addresses in one static object that is replaced as a set. They are
 * empty until the first reset, and the getters return references into that object, so a kept
 * reference reads the new value after a later reset.
 */
#include "common/values/domain_config.h"

namespace {

struct Roots {
  QString apiRoot;
  QString webDomain;
  QString privacyUrl;
  QString userUrl;
};

Roots& roots() {
  static Roots r;
  return r;
}

}  // namespace

const QString& DomainConfig::apiRoot() { return roots().apiRoot; }
const QString& DomainConfig::webDomain() { return roots().webDomain; }
const QString& DomainConfig::privacyUrl() { return roots().privacyUrl; }
const QString& DomainConfig::userUrl() { return roots().userUrl; }

// staticRoot must end with a slash, since the page paths are appended to it directly.
void DomainConfig::resetDomains(const QString& apiRoot, const QString& webDomain, const QString& staticRoot) {
  Roots& r = roots();
  r.apiRoot = apiRoot;
  r.webDomain = webDomain;
  r.privacyUrl = staticRoot + QStringLiteral("download/privacy.html");
  r.userUrl = staticRoot + QStringLiteral("download/user.html");
}
