/*
 * Asks the user for files through Qt's dialog and holds the one dialog object that callers share.
 * openFiles is a coroutine that suspends until the dialog has finished, and instance makes the
 * system's dialog whenever none is installed.
 */
#include "platform/file_dialog.h"

#include <QFileDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace platform {
namespace {

class SystemFileDialog final : public FileDialog {
 public:
  QCoro::Task<std::optional<QStringList>> openFiles(QWidget* parent, QStringList extensions) override {
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    // Not deleted on close: the chosen files are read after the dialog has closed.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // "pdf" and "txt" become the single filter "*.pdf *.txt".
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The parent owns the dialog and may have deleted it during the wait; that counts as a cancel.
    if (!dialog) co_return std::nullopt;
    std::optional<QStringList> chosen;
    if (result == QDialog::Accepted) chosen = dialog->selectedFiles();
    dialog->deleteLater();
    co_return chosen;
  }
};

std::unique_ptr<FileDialog>& installed() {
  static std::unique_ptr<FileDialog> dialog;
  return dialog;
}

}  // namespace

FileDialog& FileDialog::instance() {
  if (!installed()) installed() = std::make_unique<SystemFileDialog>();
  return *installed();
}

void FileDialog::install(std::unique_ptr<FileDialog> dialog) { installed() = std::move(dialog); }

}  // namespace platform
