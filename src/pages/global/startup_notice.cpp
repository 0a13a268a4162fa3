/*
 * Reports a start-up problem twice: on stderr first, flushed so that it is out before the box
 * blocks, then in a message box. The box needs a running QApplication.
 */
#include "pages/global/startup_notice.h"

#include "pages/global/my_app.h"

#include <QMessageBox>

#include <cstdio>

QString StartupNotice::profileUnwritable(const QString& folder) {
  return QStringLiteral("无法写入用户数据文件夹 %1，请检查这个文件夹是否可以写入、磁盘是否还有空间，然后重新启动。")
      .arg(folder);
}

void StartupNotice::tell(const QString& message, Kind kind) {
  std::fprintf(stderr, "orvelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  const QMessageBox::Icon icon = kind == Kind::failure ? QMessageBox::Critical : QMessageBox::Warning;
  QMessageBox box(icon, QString::fromUtf8(MyApp::kTitle), message, QMessageBox::NoButton);
  // Keeps a folder path or error text containing "<" from being read as markup.
  box.setTextFormat(Qt::PlainText);
  // Qt's own button would read "OK": its translations are not loaded.
  box.setDefaultButton(box.addButton(QString::fromUtf8(kConfirm), QMessageBox::AcceptRole));
  // Runs its own event loop and returns once the box is closed.
  box.exec();
}
