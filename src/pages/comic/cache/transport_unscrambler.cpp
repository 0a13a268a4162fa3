/*
 * XORs the bytes at multiples of 1024 in place, remembering between chunks how far off the next
 * one is.
 */
#include "pages/comic/cache/transport_unscrambler.h"

void TransportUnscrambler::apply(char* data, qsizetype length) {
  qsizetype at = carry_;
  for (; at < length; at += kStride) data[at] = static_cast<char>(static_cast<unsigned char>(data[at]) ^ constant_);
  // After a first chunk of 1500 bytes, `at` is 2048 and carry_ 548.
  carry_ = at - length;
}

void TransportUnscrambler::applyWhole(QByteArray& bytes, unsigned char constant) {
  TransportUnscrambler(constant).apply(bytes);
}
