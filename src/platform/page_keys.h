#pragma once
// The keys of a desktop on a page: actions with shortcuts that act while their page is
// the one shown (a modal layer of the window rests them, OverlayHost). Escape is the
// back arrow, or the backdrop tap, of whatever lies on top of the page: every page the
// navigator opens holds one Escape action, and each part of a page that a back closes
// (its back arrow, a sheet, a panel, a drop-down) makes a BackHandler. Escape runs the
// topmost handler that takes it: by layer, and within a layer the one made last.

#include "platform/page_layers.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace platform {

class BackHandler : public QObject {
  Q_OBJECT

 public:
  // `back` answers whether it went back (closed something); false lets the handlers
  // beneath act. A handler counts while its `owner` is shown.
  BackHandler(QWidget* owner, PageLayer layer, std::function<bool()> back);

  QWidget* owner() const;
  PageLayer layer() const { return layer_; }
  quint64 serial() const { return serial_; }
  bool goBack() const { return back_ && back_(); }

 private:
  PageLayer layer_;
  quint64 serial_;
  std::function<bool()> back_;
};

class PageKeys {
 public:
  // An action of `page` for `keys`, acting while the page is shown.
  static QAction* add(QWidget* page, const QList<QKeySequence>& keys, std::function<void()> act);
  // The page's Escape action (the navigator gives one to every page it opens).
  static QAction* addBack(QWidget* page);
  // Runs the topmost handler inside `page` that takes the back; false when none did.
  static bool goBack(QWidget* page);
  // A handler that presses `arrow` while it is shown.
  static BackHandler* backArrow(QAbstractButton* arrow, PageLayer layer = PageLayer::chrome);
};

}  // namespace platform
