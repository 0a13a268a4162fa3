#pragma once
// Handing a file to the system for sharing. A desktop has no share sheet: the
// picture goes to the clipboard, ready to paste into any chat or mail, and the
// caller tells the user where the file lies. Tests install a recording sharer.

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>

namespace platform {

class Share {
 public:
  virtual ~Share() = default;

  // Completes when the share is done; false when the file could not be handed over.
  virtual QCoro::Task<bool> shareImage(QString path) = 0;

  // The sharer in use: the system's unless one was installed.
  static Share& instance();
  // Installs a sharer (null restores the system's).
  static void install(std::unique_ptr<Share> share);
};

}  // namespace platform
