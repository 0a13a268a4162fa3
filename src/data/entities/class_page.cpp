/*
 * Decodes the book cards that the catalogue lists show, either as a bare list or wrapped in a page
 * with a title. The page decodes its "list" into the same card type, so a key added to the card
 * reaches both forms.
 */
#include "data/entities/class_page.h"

#include "data/entities/catalogue_filters.h"
#include "data/entities/wire/json_reader.h"

// The keys that are skipped have no field in the card, so code that needs "styles" or "id" must
// first add one here and in the header.
wire::Decoded<ClassPage> ClassPage::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  ClassPage card;
  reader.skipText("id");
  reader.text("cover", card.cover);
  reader.text("bookId", card.bookId);
  reader.text("title", card.title);
  reader.skipText("styleName");
  reader.text("updateTo", card.updateTo);
  reader.text("bookStatus", card.bookStatus);
  reader.text("bookType", card.bookType);
  reader.text("recommendation", card.recommendation);
  reader.skipList<Dict>("styles");
  return reader.finish(std::move(card));
}

wire::Decoded<QList<ClassPage>> ClassPage::listFromJson(const wire::Json& list) {
  return wire::decodeList<ClassPage>(list);
}

// The page keeps no total: a caller cannot learn from this record how many cards there are beyond
// the ones in the list.
wire::Decoded<ClassPageResponse> ClassPageResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  ClassPageResponse page;
  reader.skipText("total");
  reader.text("title", page.title);
  reader.list("list", page.list);
  return reader.finish(std::move(page));
}
