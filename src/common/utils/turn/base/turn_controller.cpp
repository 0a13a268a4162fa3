/*
 * Stores the requested page before signalling, so that slots read it.
 */
#include "common/utils/turn/base/turn_controller.h"

TurnController::TurnController(QObject* parent) : QObject(parent) {}

void TurnController::jumpTo(int i) {
  if (i < 0) return;
  targetIndex_ = i;
  emit changed();
}
