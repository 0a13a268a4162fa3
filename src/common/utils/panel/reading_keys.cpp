/*
 * Binds the reading keys of a page to one step callback, which is told the direction and whether
 * to go by a line. Each press steps first and then hides the panel.
 */
#include "common/utils/panel/reading_keys.h"

#include "common/utils/panel/panel_control.h"
#include "platform/page_keys.h"

#include <QPointer>

void ReadingKeys::install(QWidget* page, PanelControl* panel, Step step) {
  // The panel is held weakly: once it is gone a key still steps and only the hiding is skipped.
  const auto move = [panel = QPointer<PanelControl>(panel), step](bool forward, bool line) {
    step(forward, line);
    if (panel) panel->hidePanel();
  };
  platform::PageKeys::add(page,
                          {QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Space)},
                          [move] { move(true, false); });
  platform::PageKeys::add(page, {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)},
                          [move] { move(false, false); });
  platform::PageKeys::add(page, {QKeySequence(Qt::Key_Down)}, [move] { move(true, true); });
  platform::PageKeys::add(page, {QKeySequence(Qt::Key_Up)}, [move] { move(false, true); });
}
