#pragma once
// One time mark of a timed text: where the audio is at ms, the text is at offset.

struct PositionPageDirectory {
  int ms = 0;      // the mark's time in milliseconds
  int offset = 0;  // UTF-16 offset in the text with every mark removed (not trimmed)

  friend bool operator==(const PositionPageDirectory&, const PositionPageDirectory&) = default;
};
