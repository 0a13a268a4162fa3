#pragma once
// The platform's dialog for opening files. Tests install a fake in place of the
// system's one.

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace platform {

class FileDialog {
 public:
  virtual ~FileDialog() = default;

  // Several existing files with one of `extensions` ("pdf"); none when cancelled.
  virtual QCoro::Task<std::optional<QStringList>> openFiles(QWidget* parent, QStringList extensions) = 0;

  static FileDialog& instance();
  // Installs a dialog (null restores the system's).
  static void install(std::unique_ptr<FileDialog> dialog);
};

}  // namespace platform
