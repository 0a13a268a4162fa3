#pragma once
// The keys of a desktop in a reader: Right, Page Down and Space turn a page forward and
// Left and Page Up one back, as the side taps do (the scroll modes scroll a screen less
// a line); Down and Up scroll a line in the scroll modes. A key puts the panel away, as
// a turn does.

#include <functional>

class PanelControl;
class QWidget;

class ReadingKeys {
 public:
  // The active mode's move: a page (or a screen) forward or back, or with `line` a line.
  using Step = std::function<void(bool forward, bool line)>;

  static void install(QWidget* page, PanelControl* panel, Step step);
};
