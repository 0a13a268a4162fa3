#pragma once
// Cutting long texts into the pieces that imported books are stored in.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class StringUtils {
 public:
  static constexpr qsizetype kPieceLength = 100000;  // UTF-16 code units

  // Consecutive pieces of kPieceLength units, the last one shorter; "" gives
  // none. A piece that would end between the two halves of a surrogate pair
  // ends one unit earlier, so that no piece holds half a character.
  static QStringList splitString(const QString& text);
  // The same pieces as views into `text`, nothing copied.
  static QList<QStringView> splitView(QStringView text);
};
