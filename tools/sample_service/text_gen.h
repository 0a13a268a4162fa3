#pragma once
// Deterministic Chinese text for the catalogue: the same seed gives the same
// text on every run, so sizes, signs and time marks stay stable.

#include <string>
#include <vector>

namespace sample::text {

// Prose of at least `minChars` characters: paragraphs separated by "\n".
std::string prose(const std::string& seed, int minChars);
// The text of a novel chapter: several thousand characters.
std::string chapterText(const std::string& bookId, const std::string& chapterId);
// `count` short sentences, each ending with its punctuation, for speech.
std::vector<std::string> sentences(const std::string& seed, int count);
// The paragraphs of a text as a reader cuts them: split at "\n", trimmed, empty ones left out.
std::vector<std::string> paragraphs(const std::string& text);
// A paragraph's sign: book id, "_", chapter id, "_", lowercase hex MD5 of the trimmed paragraph.
std::string sectionSign(const std::string& bookId, const std::string& chapterId, const std::string& paragraph);
// Characters (code points) of UTF-8 text.
size_t length(const std::string& utf8);

}  // namespace sample::text
