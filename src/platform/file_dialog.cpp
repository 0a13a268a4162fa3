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
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
    co_return dialog->selectedFiles();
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
