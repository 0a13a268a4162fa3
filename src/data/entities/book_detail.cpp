/*
 * Turns the server's JSON for a book into records, and a genre tag back into JSON. Each fromJson()
 * follows the same path: a reader is opened on the object, every field is read by key into a local
 * record, and finish() yields the decoded result. The book's reader goes through the nested
 * chapters and tags as lists.
 */
#include "data/entities/book_detail.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

wire::Decoded<StyleType> StyleType::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  StyleType style;
  reader.text("styleName", style.styleName);
  reader.integer("styleNo", style.styleNo);
  return reader.finish(std::move(style));
}

wire::Decoded<QList<StyleType>> StyleType::listFromJson(const wire::Json& list) {
  return wire::decodeList<StyleType>(list);
}

// Writes the same two keys that fromJson() reads, so the names must change in both places
// together.
wire::Json StyleType::toJson() const {
  return wire::Writer().text("styleName", styleName).integer("styleNo", styleNo).take();
}

wire::Decoded<ChapterInfo> ChapterInfo::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  ChapterInfo chapter;
  reader.text("bookId", chapter.bookId);
  reader.text("chapterId", chapter.chapterId);
  reader.text("chapterName", chapter.chapterName);
  reader.integer("sort", chapter.sort);
  reader.integer("ifFree", chapter.ifFree);
  reader.integer("price", chapter.price);
  reader.integer("vipPrice", chapter.vipPrice);
  // Read as a code into a ChapterLock, not kept as a plain number like its neighbours.
  reader.code("lockIconStatus", chapter.lockIconStatus);
  reader.integer("size", chapter.size);
  reader.integer("supportOnline", chapter.supportOnline);
  // The record's downloaded flag is still unset here; whoever knows the local files has to fill it
  // in.
  return reader.finish(std::move(chapter));
}

wire::Decoded<QList<ChapterInfo>> ChapterInfo::listFromJson(const wire::Json& list) {
  return wire::decodeList<ChapterInfo>(list);
}

wire::Decoded<BookDetailResponse> BookDetailResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  BookDetailResponse book;
  reader.text("bookId", book.bookId);
  reader.text("title", book.title);
  reader.text("bookCover", book.bookCover);
  reader.text("bookType", book.bookType);
  // The skip calls name keys that have no field in the record: "total", "styles", "updateDate" and
  // "ifFree". The tags that are kept come from "styles2".
  reader.skipInteger("total");
  reader.text("author", book.author);
  reader.skipTexts("styles");
  reader.text("desc", book.desc);
  reader.skipText("updateDate");
  reader.text("updateTo", book.updateTo);
  reader.integer("price", book.price);
  reader.integer("vipPrice", book.vipPrice);
  reader.skipInteger("ifFree");
  reader.text("bookStatus", book.bookStatus);
  reader.integer("turnWay", book.turnWay);
  reader.list("chapterInfos", book.chapterInfos);
  reader.list("styles2", book.styles2);
  return reader.finish(std::move(book));
}
