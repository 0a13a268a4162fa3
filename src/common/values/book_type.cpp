/*
 * An id is local when present and starting with localBookPrefix; an absent id is not.
 */
#include "common/values/book_type.h"

bool BookType::isLocalBook(const std::optional<QString>& id) { return id && id->startsWith(localBookPrefix); }
