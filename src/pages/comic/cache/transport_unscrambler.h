#pragma once
// Undoes the transport scrambling of comic images (encType 1): the bytes at the
// body positions 0, 1024, 2048, ... are XORed with the build's one-byte constant.
// Applied to a body as it streams in, chunk by chunk, in place.

#include <QByteArray>
#include <QtGlobal>

#include "build_settings.h"

class TransportUnscrambler {
 public:
  static constexpr qsizetype kStride = 1024;

  explicit TransportUnscrambler(unsigned char constant = build_settings::kImageXor) : constant_(constant) {}

  // The next chunk of the body, changed in place.
  void apply(char* data, qsizetype length);
  void apply(QByteArray& chunk) { apply(chunk.data(), chunk.size()); }

  // A whole body at once.
  static void applyWhole(QByteArray& bytes, unsigned char constant = build_settings::kImageXor);

 private:
  unsigned char constant_;
  qsizetype carry_ = 0;  // offset of the next changed byte in the next chunk
};
