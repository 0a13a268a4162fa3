#pragma once
// The few views that float above every page (the mini player, the update dialog,
// the clear-cache progress, the share poster), one per key, in the overlay of the
// root navigator's window. Any code can put one up, take it down, or hide the
// mini player for a while and show it again, without holding the view.
//
// An entry fills the window but takes pointers only where its view's direct
// children lie (the whole entry when the view has none), so a small floating
// view leaves the rest of the page usable and a full-area view blocks it.

class QWidget;

enum class OverlayKey { clean, music, share };

class OverlayManager {
 public:
  // Puts `view` up under `key` (on top of every other layer), or with `ifshow`
  // false only keeps it, hidden, for show(). Refused, with a console line and the
  // view deleted, before the root navigator exists and while the key is in use.
  static void injectOverlay(QWidget* view, OverlayKey key, bool ifshow = true);
  // Takes the entry down (shown or hidden) and deletes its view; an unused key is ignored.
  static void removeOverlay(OverlayKey key);
  static bool hasOverlay(OverlayKey key);
  // Whether the key's entry is up in the window now.
  static bool isShown(OverlayKey key);

  // Takes the mini player (`music`) out of the window and keeps it.
  static void hide();
  // Puts a kept mini player back on top.
  static void show();
};
