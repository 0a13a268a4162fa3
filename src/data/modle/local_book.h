#pragma once
// A book with downloaded chapters, or an imported one (table "local_book").

#include "data/modle/base_model.h"

struct BookDetailResponse;
struct ClassPage;

class LocalBook : public BaseModel<LocalBook> {
 public:
  static constexpr char kTableName[] = "local_book";

  std::optional<qint64> id;
  std::optional<QString> bookId;  // the server's id, or "i_book_..." for an imported book
  std::optional<QString> bookName;
  std::optional<QString> bookCover;  // URL, or the path of an imported book's cover
  std::optional<QString> bookType;
  std::optional<qint64> turnWay;
  std::optional<qint64> remote;  // 1 a book of the service, 0 imported
  std::optional<qint64> createTime;

  static constexpr auto fields() {
    return std::tuple{column("id", &LocalBook::id),
                      column("book_id", &LocalBook::bookId),
                      column("book_name", &LocalBook::bookName),
                      column("book_cover", &LocalBook::bookCover),
                      column("book_type", &LocalBook::bookType),
                      column("turn_way", &LocalBook::turnWay),
                      column("remote", &LocalBook::remote),
                      column("create_time", &LocalBook::createTime)};
  }

  // The book as a card of the book lists, and as a book detail with empty lists
  // (its chapters come from its local_chapter rows).
  ClassPage convert2ClassPage() const;
  BookDetailResponse convert2BookDetailResponse() const;
};
