#include "data/entities/book_type.h"

bool BookType::isLocalBook(const std::optional<QString>& id) { return id && id->startsWith(localBookPrefix); }

std::optional<QString> BookType::label(const std::optional<QString>& type) {
  if (!type) return std::nullopt;
  if (*type == comic) return QStringLiteral("漫画");
  if (*type == novel) return QStringLiteral("电子书");
  if (*type == listeningText) return QStringLiteral("听书");
  if (*type == audio) return QStringLiteral("音频");
  return QString();
}
