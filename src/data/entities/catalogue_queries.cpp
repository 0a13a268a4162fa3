/*
 * Builds the JSON bodies of the catalogue, search, collection and history queries, and decodes two
 * of the replies. The requests hand their fields to a writer key by key, or to the shared paging
 * helper when page size and number are all they carry. The replies go through a reader, and the
 * two differ in how they treat an absent object.
 */
#include "data/entities/catalogue_queries.h"

#include "data/entities/paging.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

// The keys "order" and "isFree" are always sent as null, having no field in the request to fill
// them.
wire::Json ClassPageRequest::toJson() const {
  return wire::Writer()
      .integer("pageSize", pageSize)
      .integer("pageNum", pageNum)
      .null("order")
      .null("isFree")
      .text("isFinish", isFinish)
      .text("areaType", areaType)
      .text("styleNo", styleNo)
      .text("bookType", bookType)
      .text("gender", gender)
      .take();
}

wire::Json ClassPageByBookIdsRequest::toJson() const { return wire::Writer().texts("bookIds", bookIds).take(); }

wire::Json RecommendByBookidRequest::toJson() const {
  return wire::Writer()
      .integer("pageSize", pageSize)
      .integer("pageNum", pageNum)
      .text("bookId", bookId)
      .text("bookType", bookType)
      .take();
}

// A readable form with all four fields, separate from the JSON that is sent.
QString RecommendByBookidRequest::toString() const {
  using wire::show;
  return "RecommendByBookidRequest{pageSize: " + show(pageSize) + ", pageNum: " + show(pageNum) +
         ", bookId: " + show(bookId) + ", bookType: " + show(bookType) + "}";
}

wire::Json SearchRequest::toJson() const {
  return wire::Writer().integer("pageSize", pageSize).integer("pageNum", pageNum).text("keyWord", keyWord).take();
}

wire::Json CollectsRequest::toJson() const { return pagingJson(pageSize, pageNum); }

wire::Json HistoryRequest::toJson() const { return pagingJson(pageSize, pageNum); }

wire::Decoded<HotWordResponse> HotWordResponse::fromJson(const wire::Json& json) {
  // Stricter than the other replies: an absent object is a failure here, and the word list is read
  // as required, so a missing list is not passed off as an empty one.
  wire::Reader reader(json, wire::AbsentObject::Fails);
  HotWordResponse words;
  reader.requiredTexts("hotWords", words.hotWords);
  return reader.finish(std::move(words));
}

wire::Decoded<HistoryBookChapterResponse> HistoryBookChapterResponse::fromJson(const wire::Json& json) {
  // An absent object is accepted here and gives a history with an empty list.
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  HistoryBookChapterResponse history;
  reader.list("list", history.list);
  return reader.finish(std::move(history));
}
