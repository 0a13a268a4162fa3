/*
 * Stores the starting point and size without emitting changed.
 */
#include "common/utils/turn/base/position.h"

Position::Position(QPointF point, QSizeF size, QObject* parent) : QObject(parent), point_(point), size_(size) {}
