#include "common/values/launch_options.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setOrganizationName(QStringLiteral("orvelle"));

  const auto parsed = LaunchOptions::parse(QApplication::arguments());
  if (const auto* error = std::get_if<QString>(&parsed)) {
    std::fprintf(stderr, "orvelle: %s\n", error->toLocal8Bit().constData());
    return 2;
  }
  LaunchOptions::setCurrent(std::get<LaunchOptions>(parsed));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Orvelle漫画"));
  auto* title = new QLabel(QStringLiteral("Orvelle漫画"), &window);
  title->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(title);
  window.resize(375, 812);
  window.show();
  return QApplication::exec();
}
