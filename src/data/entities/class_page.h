#pragma once
// The book card of every book list, and one page of cards.

#include "data/entities/wire/record.h"

struct ClassPage {
  std::optional<QString> cover;
  std::optional<QString> bookId;
  std::optional<QString> title;
  std::optional<QString> updateTo;    // caption of the latest chapter
  std::optional<QString> bookStatus;  // "0" serialising, "1" finished, "2" paused
  std::optional<QString> bookType;    // "1" comic, "2" novel, "3" listening text, "4" audio
  std::optional<QString> recommendation;

  static wire::Decoded<ClassPage> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<ClassPage>> listFromJson(const wire::Json& list);

  friend bool operator==(const ClassPage&, const ClassPage&) = default;
};

struct ClassPageResponse {
  std::optional<QString> title;
  QList<ClassPage> list;

  static wire::Decoded<ClassPageResponse> fromJson(const wire::Json& json);  // null gives an empty record

  friend bool operator==(const ClassPageResponse&, const ClassPageResponse&) = default;
};
