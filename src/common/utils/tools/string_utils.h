#pragma once
// Cutting long texts into the pieces that imported books are stored in.

#include <QString>
#include <QStringList>

class StringUtils {
 public:
  static constexpr qsizetype kPieceLength = 100000;  // UTF-16 code units

  // Consecutive pieces of kPieceLength units, the last one shorter; "" gives
  // none. A piece that would end between the two halves of a surrogate pair
  // ends one unit earlier, so that no piece holds half a character.
  static QStringList splitString(const QString& text);
};
