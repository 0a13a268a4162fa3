/*
 * Cuts a text into views in one pass; the copying form turns each view into a string.
 */
#include "platform/string_utils.h"

QList<QStringView> StringUtils::splitView(QStringView text) {
  QList<QStringView> pieces;
  pieces.reserve(text.size() / kPieceLength + 1);
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype length = std::min(kPieceLength, text.size() - at);
    const qsizetype end = at + length;
    // With a pair at units 99999 and 100000, the first piece takes 99999 units and the next starts
    // with the pair.
    if (end < text.size() && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) --length;
    pieces << text.mid(at, length);
    at += length;
  }
  return pieces;
}

QStringList StringUtils::splitString(const QString& text) {
  QStringList pieces;
  for (const QStringView piece : splitView(text)) pieces << piece.toString();
  return pieces;
}
