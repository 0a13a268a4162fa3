#pragma once
// Whether a book is still being written, as the API's "bookStatus" text says.

#include <QString>

#include <optional>

enum class BookStatus {
  serialising,  // "0"
  finished,     // "1"
  paused,       // "2"
};

// The status a wire text names; none for a text the client does not know.
std::optional<BookStatus> bookStatusOf(const std::optional<QString>& wire);
QString wireValue(BookStatus status);

// The words the details page shows for it.
QString label(BookStatus status);
