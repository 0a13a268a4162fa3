#pragma once
// The page of "/read": one comic, chapter after chapter, in the stored mode (or
// the one the book asks for), with the readers' bottom pop-up over it.

#include <QPointer>
#include <QWidget>

class BottomPopUpWidget;
class DetailsService;
class MyCacheManager;
class PageHost;
class StorageService;
#include "pages/comic/controller/comic_read_controller.h"
class SlideView;

namespace comic {
class SettingNotifierWidget;
}

namespace platform {
class Route;
}

class ReadPage : public QWidget {
  Q_OBJECT

 public:
  // Plugs "/read" in: its page builder, its binding's controller, and the stored
  // direction for the screen orientation.
  static void install();
  // The page of a "/read" route, `host`'s page: the route's registered controller, or one of
  // its own when another open reader already uses that one.
  static ReadPage* build(const platform::Route& route, PageHost* host, DetailsService& details,
                         StorageService& storage);

  // `controller` has read the route's arguments; the page clears its cache and opens the book.
  // Its bottom pop-up opens the reader's purchases and comments through `host`; its chapter
  // sheet comes from `details`, its stored mode from `storage`.
  ReadPage(ComicReadController* controller, PageHost* host, DetailsService& details, StorageService& storage,
           QWidget* parent = nullptr);
  ~ReadPage() override;

  ComicReadController* readController() const { return readController_; }
  comic::SettingNotifierWidget* settings() const { return settings_; }
  SlideView* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<ComicReadController> readController_;
  // The image cache's opening that this page began.
  QPointer<MyCacheManager> imageCache_;
  quint64 cacheOpening_ = 0;
  comic::SettingNotifierWidget* settings_;
  SlideView* body_;
  BottomPopUpWidget* popUp_;
};
