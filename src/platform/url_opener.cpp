/*
 * Passes addresses to the desktop through QDesktopServices unless another opener is installed;
 * both static entry points forward to one Replaceable alias, which names the system opener as its
 * default.
 */
#include "platform/url_opener.h"

#include "platform/replaceable.h"

#include <QDesktopServices>

namespace platform {
namespace {

class SystemUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

using InstalledUrlOpener = Replaceable<UrlOpener, SystemUrlOpener>;

}  // namespace

UrlOpener& UrlOpener::instance() { return InstalledUrlOpener::instance(); }

void UrlOpener::install(std::unique_ptr<UrlOpener> opener) { InstalledUrlOpener::install(std::move(opener)); }

}  // namespace platform
