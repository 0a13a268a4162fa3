#pragma once
// The one white-space set of paragraph signs and line ends. Signs are shared
// between clients, so the set is fixed here rather than taken from QChar
// (which, among others, does not count U+FEFF).

#include <QStringView>

class WhiteSpace {
 public:
  static constexpr bool contains(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
  }

  // Index just past the last non-blank unit of text[begin, end), or begin when
  // the range is blank.
  static qsizetype trimmedEnd(QStringView text, qsizetype begin, qsizetype end) {
    while (end > begin && contains(text[end - 1].unicode())) --end;
    return end;
  }

  // Number of blank units at the start of text.
  static qsizetype leadingCount(QStringView text) {
    qsizetype n = 0;
    while (n < text.size() && contains(text[n].unicode())) ++n;
    return n;
  }

  static QStringView trimmed(QStringView text) {
    const qsizetype begin = leadingCount(text);
    return text.sliced(begin, trimmedEnd(text, begin, text.size()) - begin);
  }
};
