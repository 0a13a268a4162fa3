/*
 * Decodes bytes by the first source that names a usable encoding, and extracts the charset name
 * from a Content-Type value for callers to pass in.
 */
#include "platform/text_encoding.h"

#include <QByteArray>
#include <QStringDecoder>

std::optional<QStringConverter::Encoding> TextEncoding::byteOrderMark(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QStringConverter::Utf8;
  if (bytes.startsWith("\xFF\xFE")) return QStringConverter::Utf16LE;
  if (bytes.startsWith("\xFE\xFF")) return QStringConverter::Utf16BE;
  return std::nullopt;
}

QString TextEncoding::decode(QByteArrayView bytes, QByteArrayView charset) {
  if (const auto marked = byteOrderMark(bytes)) return QStringDecoder(*marked, QStringDecoder::Flag::Stateless)(bytes);
  if (!charset.isEmpty()) {
    QStringDecoder named(charset.toByteArray().constData(), QStringDecoder::Flag::Stateless);
    // An unknown name gives an invalid decoder, and the bytes fall through to UTF-8.
    if (named.isValid()) return named(bytes);
  }
  return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)(bytes);
}

QByteArray TextEncoding::charsetOf(QByteArrayView contentType) {
  qsizetype at = contentType.indexOf(';');
  while (at >= 0) {
    const QByteArrayView rest = contentType.sliced(at + 1);
    const qsizetype next = rest.indexOf(';');
    const QByteArrayView parameter = (next < 0 ? rest : rest.first(next)).trimmed();
    const qsizetype equals = parameter.indexOf('=');
    if (equals > 0 && parameter.first(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0) {
      QByteArrayView value = parameter.sliced(equals + 1).trimmed();
      // The size check keeps a lone quote, which both starts and ends the value, from being cut to
      // a negative length.
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.sliced(1, value.size() - 2);
      return value.toByteArray();
    }
    // next counts from the start of rest, one past at. In "a; b=1; charset=GBK" at is 1 and next
    // is 4, which gives 6, the second semicolon.
    at = next < 0 ? -1 : at + 1 + next;
  }
  return {};
}
