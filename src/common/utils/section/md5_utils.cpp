#include "common/utils/section/md5_utils.h"

#include <QCryptographicHash>

QByteArray Md5Utils::utf8(QStringView text) {
  QByteArray out;
  out.reserve(text.size() * 3);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(c)) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.append(char(c));
    } else if (c < 0x800) {
      out.append(char(0xC0 | (c >> 6)));
      out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.append(char(0xE0 | (c >> 12)));
      out.append(char(0x80 | ((c >> 6) & 0x3F)));
      out.append(char(0x80 | (c & 0x3F)));
    } else {
      out.append(char(0xF0 | (c >> 18)));
      out.append(char(0x80 | ((c >> 12) & 0x3F)));
      out.append(char(0x80 | ((c >> 6) & 0x3F)));
      out.append(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

QString Md5Utils::md5(QStringView text) {
  return QString::fromLatin1(QCryptographicHash::hash(utf8(text), QCryptographicHash::Md5).toHex());
}
