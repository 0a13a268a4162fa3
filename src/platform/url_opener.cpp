#include "platform/url_opener.h"

#include <QDesktopServices>

namespace platform {
namespace {

class SystemUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::unique_ptr<UrlOpener>& installed() {
  static std::unique_ptr<UrlOpener> opener = std::make_unique<SystemUrlOpener>();
  return opener;
}

}  // namespace

UrlOpener& UrlOpener::instance() { return *installed(); }

void UrlOpener::install(std::unique_ptr<UrlOpener> opener) {
  installed() = opener ? std::move(opener) : std::make_unique<SystemUrlOpener>();
}

}  // namespace platform
