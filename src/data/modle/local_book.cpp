/*
 * Copies a stored book into a new list card or book detail, field by field; the target's other
 * fields keep their initial values, and just the detail receives turnWay.
 */
#include "data/modle/local_book.h"

#include "data/entities/book_detail.h"
#include "data/entities/class_page.h"

ClassPage LocalBook::convert2ClassPage() const {
  ClassPage page;
  page.cover = bookCover;
  page.bookId = bookId;
  page.title = bookName;
  page.bookType = bookType;
  return page;
}

BookDetailResponse LocalBook::convert2BookDetailResponse() const {
  BookDetailResponse detail;
  detail.bookId = bookId;
  detail.title = bookName;
  detail.bookCover = bookCover;
  detail.bookType = bookType;
  detail.turnWay = turnWay;
  return detail;
}
