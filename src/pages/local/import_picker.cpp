/*
 * Supplies the real dialogs behind ImportPicker. askConsent shows an explanation and hands back
 * the user's answer; pickFiles opens the platform's file dialog and wraps each chosen path in a
 * MyFile. Both are coroutines that wait for the user, and both use the navigator's root as their
 * parent window.
 */
#include "pages/local/import_picker.h"

#include "common/widgets/my_cupertino_dialog.h"
#include "platform/file_dialog.h"
#include "platform/navigator.h"

#include <QLabel>

namespace {

class SystemImportPicker final : public ImportPicker {
 public:
  QCoro::Task<bool> askConsent() override {
    auto* text = new QLabel(
        QStringLiteral("为了支持导入本地的 TXT、PDF 文档或 MP3 "
                       "音频，我们需要读取设备存储权限。此权限仅在主动选择文件时使用，不会在后台访问或上传任何文件。"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    co_return co_await showMyCupertinoDialog(platform::Navigator::root(), QStringLiteral("权限申请说明"), text);
  }

  QCoro::Task<QList<MyFile>> pickFiles() override {
    QStringList extensions;
    // The same five endings that ImportFileFactory accepts; a new kind has to be added in both
    // places.
    extensions << QStringLiteral("pdf") << QStringLiteral("epub") << QStringLiteral("mp3") << QStringLiteral("txt")
               << QStringLiteral("wav");
    const std::optional<QStringList> paths =
        co_await platform::FileDialog::instance().openFiles(platform::Navigator::root(), extensions);
    QList<MyFile> files;
    if (paths)
      for (const QString& path : *paths) files << MyFile::fromPath(path);
    co_return files;
  }
};

}  // namespace

std::unique_ptr<ImportPicker> ImportPicker::system() { return std::make_unique<SystemImportPicker>(); }
