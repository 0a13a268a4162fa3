/*
 * Converts book types to and from their wire texts through one table that also holds the display
 * names, and recognises imported books by the prefix of their id.
 */
#include "data/entities/book_type.h"

#include "data/entities/wire/text_codes.h"

namespace {

constexpr wire::TextCode<BookType> kTypes[] = {
    {BookType::comic, "1", "漫画"},
    {BookType::novel, "2", "电子书"},
    {BookType::listeningText, "3", "听书"},
    {BookType::audio, "4", "音频"},
};

}  // namespace

std::optional<BookType> bookTypeOf(const QString& wire) { return wire::codeOf(kTypes, wire); }

std::optional<BookType> bookTypeOf(const std::optional<QString>& wire) { return wire::codeOf(kTypes, wire); }

QString wireValue(BookType type) { return QString::fromLatin1(wire::rowOf(kTypes, type).text); }

// The names are Chinese and need UTF-8, while the wire texts are plain digits that Latin-1 covers.
QString label(BookType type) { return QString::fromUtf8(wire::rowOf(kTypes, type).label); }

bool isLocalBook(const std::optional<QString>& id) { return id && id->startsWith(kLocalBookPrefix); }
