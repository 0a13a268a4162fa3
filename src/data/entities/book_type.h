#pragma once
// The kind of a book, which the API and the "book_type" column keep as the
// texts "1" to "4", and the test for imported books.

#include <QString>

#include <optional>

enum class BookType {
  comic,
  novel,          // read aloud by speech synthesis
  listeningText,  // audio with a time-marked text
  audio,
};

// The type a wire text names; none for a text the client does not know.
std::optional<BookType> bookTypeOf(const QString& wire);
std::optional<BookType> bookTypeOf(const std::optional<QString>& wire);
// The text the server and the stored rows use for it.
QString wireValue(BookType type);

// The type's name on covers and shelf tiles.
QString label(BookType type);
// Its chapters have a text to show while they play.
constexpr bool playsWithText(std::optional<BookType> type) {
  return type == BookType::novel || type == BookType::listeningText;
}

inline const QString kLocalBookPrefix = QStringLiteral("i_book_");

// True when the id is present and names an imported book.
bool isLocalBook(const std::optional<QString>& id);
