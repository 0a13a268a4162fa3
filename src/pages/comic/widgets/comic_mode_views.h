#pragma once
// The views of the comic reading modes over a mode's entry list: a zoomable
// vertical list with its scrollbar, or a gallery of zoomable pages. Both show
// the given empty face while the list is empty, build entries lazily, and
// report once when they first show content (the place is restored then).

#include <QPointer>
#include <QWidget>
#include "platform/page_view.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

class BodyEntitys;
class MyPhotoViewGallery;
class QStackedLayout;

// The list's scrollbar: a thumb always shown, 8.5 thick, that the user can drag.
class MyScrollbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kThickness = 8.5;
  static constexpr double kCrossMargin = 2;
  static constexpr double kMainMargin = 25;
  static constexpr double kRadius = 5;

  MyScrollbar(platform::ScrollController* controller, QWidget* parent = nullptr);
  QRectF thumbRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<platform::ScrollController> controller_;
  bool dragging_ = false;
  double grabOffset_ = 0;
};

class ComicVerticalView : public QWidget {
  Q_OBJECT

 public:
  ComicVerticalView(BodyEntitys* body, platform::ScrollController* controller, QWidget* emptyFace,
                    QWidget* parent = nullptr);
  platform::ScrollView* list() const { return list_; }

 signals:
  void contentShown();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The empty face while there are no entries, the content otherwise.
  void showFace();

  QPointer<BodyEntitys> body_;
  // The faces (empty or list) in a box of their own, so that the stack's switching
  // never stacks one over the scrollbar, made after the box and so above it.
  QWidget* faces_;
  QStackedLayout* stack_;
  platform::ScrollView* list_;
  MyScrollbar* scrollbar_;
  bool shown_ = false;
};

class ComicPagedView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageMargin = 10;

  ComicPagedView(BodyEntitys* body, platform::PageController* controller, QWidget* emptyFace,
                 QWidget* parent = nullptr);
  MyPhotoViewGallery* gallery() const { return gallery_; }

 signals:
  void contentShown();

 private:
  // The empty face while there are no entries, the content otherwise.
  void showFace();

  QPointer<BodyEntitys> body_;
  QPointer<platform::PageController> controller_;
  QStackedLayout* stack_;
  QWidget* content_;
  MyPhotoViewGallery* gallery_;
  bool shown_ = false;
};
