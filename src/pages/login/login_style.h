#pragma once
// Colours of the sign-in page and its agreement check box.

#include <QColor>

namespace login_style {
inline const QColor kBlue(0x21, 0x96, 0xF3);
inline const QColor kRed(0xF4, 0x43, 0x36);
}  // namespace login_style
