#pragma once
// Cuts a chapter text into utterances the speech engine can take: at line breaks,
// and a paragraph longer than the engine's limit at its last punctuation mark in
// each window of that length.

#include <QString>

#include <vector>

class TtsFormatter {
 public:
  // The partition boundaries: first 0, last the text length, each partition at most
  // `maxLength` long (a longer paragraph is cut by windows).
  static std::vector<int> prase(const QString& text, int maxLength);
  // The boundaries, relative to the segment, of one segment longer than `maxLength`.
  static std::vector<int> window(const QString& segment, int maxLength);
};
