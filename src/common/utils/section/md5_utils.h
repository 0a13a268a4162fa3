#pragma once
// MD5 digests of texts, as every client computes them for shared subject ids.

#include <QByteArray>
#include <QString>
#include <QStringView>

class Md5Utils {
 public:
  // 32 lowercase hexadecimal digits of the MD5 of the UTF-8 form of text.
  static QString md5(QStringView text);

  // UTF-8 in which an unpaired surrogate becomes U+FFFD (EF BF BD), as other
  // clients encode it; QString::toUtf8 would write a '?' instead.
  static QByteArray utf8(QStringView text);
};
