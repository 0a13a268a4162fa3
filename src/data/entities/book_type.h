#pragma once
// The book type codes the API sends as text, and the test for imported books.

#include <QString>

#include <optional>

class BookType {
 public:
  static inline const QString comic = QStringLiteral("1");
  static inline const QString novel = QStringLiteral("2");          // read aloud by speech synthesis
  static inline const QString listeningText = QStringLiteral("3");  // audio with a time-marked text
  static inline const QString audio = QStringLiteral("4");

  static inline const QString localBookPrefix = QStringLiteral("i_book_");

  // True when the id is present and names an imported book.
  static bool isLocalBook(const std::optional<QString>& id);

  // The type's name on covers and shelf tiles: none without a type, empty for an unknown one.
  static std::optional<QString> label(const std::optional<QString>& type);
  // Its chapters have a text to show while they play.
  static bool playsWithText(const QString& type) { return type == novel || type == listeningText; }
};
