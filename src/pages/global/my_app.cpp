/*
 * Builds the main window in a dependent order: locale and theme, page hooks, the navigator with
 * its routes, and last the first page. Afterwards it keeps the window's shape in step with the
 * system orientation and can bring itself to the front.
 */
#include "pages/global/my_app.h"

#include "common/routers/app_pages.h"
#include "common/routers/route_observers.h"
#include "common/values/app_theme.h"
#include "common/values/i18n/translation.h"
#include "pages/global/page_plugins.h"
#include "platform/navigator.h"
#include "platform/screen_adaptation.h"
#include "platform/system_ui.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent) : QWidget(parent), navigator_(new platform::Navigator(this)) {
  setWindowTitle(QString::fromUtf8(kTitle));
  // The stored language's locale from the first frame on, else the device's.
  const QLocale locale(Translation::getDefault().name());
  // Reaches only QLocale objects made from now on; setLocale covers this widget and the children
  // that inherit from it.
  QLocale::setDefault(locale);
  setLocale(locale);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::light().apply(*app);
  // Must come before the push at the end, whose page builder is set in here.
  PagePlugins::install();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(navigator_);
  navigator_->setRoutes(AppPages::routes());
  navigator_->addObserver(&AppPages::observer());
  platform::Navigator::setRoot(navigator_);

  resize(platform::ScreenAdaptation::windowSize(screen()));
  // A landscape screen (the comic reader's "横屏") is the window turned on its side.
  connect(&platform::SystemUi::instance(), &platform::SystemUi::orientationChanged, this, [this] {
    const bool landscape = platform::SystemUi::instance().orientation() == platform::Orientation::landscape;
    // Only a mismatch swaps the sides: 375x812 turned to landscape becomes 812x375, and a repeated
    // signal leaves it so.
    if ((width() > height()) != landscape) resize(size().transposed());
  });
  navigator_->pushNamed(AppRoutes::application);
}

void MyApp::bringToFront() {
  // Clears just the minimised bit, so a maximised window stays maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

MyApp::~MyApp() {
  // If another root view has taken over since, its navigator stays registered.
  if (platform::Navigator::root() == navigator_) platform::Navigator::setRoot(nullptr);
}
