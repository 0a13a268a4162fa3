#pragma once
// Opening an address outside the client (the system's browser). Callers decide
// which addresses may leave; this only hands them over. Tests install a
// recording opener in place of the system one.

#include <QUrl>

#include <memory>

namespace platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;

  // Whether the system took the address.
  virtual bool open(const QUrl& url) = 0;

  // The opener in use: the system's unless one was installed.
  static UrlOpener& instance();
  // Installs an opener (null restores the system's).
  static void install(std::unique_ptr<UrlOpener> opener);
};

}  // namespace platform
