#pragma once
// The AES form the service speaks: AES-128-CBC with PKCS#7 padding over the
// UTF-8 bytes of a text, one key and one vector from the build settings, the
// cipher text in standard Base64.

#include "common/utils/tools/result.h"

#include <QString>

class AesUtils {
 public:
  static QString encrypt(const QString& text);

  // Fails, with a message, on text that is not standard Base64, cipher bytes
  // that are not whole blocks, wrong padding, or plain bytes that are not UTF-8.
  static Result<QString> decrypt(const QString& text);
};
