#pragma once
// What names the encoding of bytes of text before any guess: a byte-order mark
// at their start, else the charset the sender named.

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

#include <optional>

class TextEncoding {
 public:
  // The encoding a byte-order mark at the start of `bytes` names: UTF-8, UTF-16
  // little or big endian; none without one.
  static std::optional<QStringConverter::Encoding> byteOrderMark(QByteArrayView bytes);
  // `bytes` decoded by their byte-order mark, else by `charset` (a name such as
  // "GBK"), else as UTF-8; the mark is not part of the text. A charset this
  // machine cannot decode counts as none; bytes that do not decode become U+FFFD.
  static QString decode(QByteArrayView bytes, QByteArrayView charset = {});
  // The charset parameter of a Content-Type value ("text/plain; charset=GBK"
  // gives "GBK"); empty when it names none.
  static QByteArray charsetOf(QByteArrayView contentType);
};
