// The exact texts of the request bodies and stored forms whose key order is fixed.

#include <gtest/gtest.h>

#include "data/entities/book_detail.h"
#include "data/entities/catalogue_filters.h"
#include "data/entities/catalogue_queries.h"
#include "data/entities/obtaining_resources.h"
#include "entity_testing.h"

using namespace entity_testing;

// Compares whole strings, so a key that moves, disappears or is added fails the test. Fields that
// were not set must still appear as null.
TEST(WritingForms, CatalogueRequests) {
  ClassPageRequest classPage;
  classPage.pageSize = 10;
  classPage.pageNum = 1;
  classPage.styleNo = QStringLiteral("3");
  classPage.bookType = QStringLiteral("1");

  RecommendByBookidRequest recommend;
  recommend.pageSize = 6;
  recommend.pageNum = 1;
  recommend.bookId = QStringLiteral("b9");

  ClassPageByBookIdsRequest byIds;
  // Only a list that was never set writes null, as the row without ids shows; the ids themselves
  // go out as texts.
  byIds.bookIds = QStringList{"1", "2"};

  // The short requests are built in place by position, so reordering the fields of such a struct
  // would change what these rows mean.
  struct Case {
    const char* name;
    wire::Json form;
    const char* text;
  } cases[] = {
      {"classification page", classPage.toJson(),
       R"({"pageSize":10,"pageNum":1,"order":null,"isFree":null,"isFinish":null,"areaType":null,"styleNo":"3",)"
       R"("bookType":"1","gender":null})"},
      {"labels", AllLableRequest{30, 1}.toJson(), R"({"pageSize":30,"pageNum":1})"},
      {"shelf paging", CollectsRequest{10, std::nullopt}.toJson(), R"({"pageSize":10,"pageNum":null})"},
      {"history paging", HistoryRequest{20, 1}.toJson(), R"({"pageSize":20,"pageNum":1})"},
      {"recommendation", recommend.toJson(), R"({"pageSize":6,"pageNum":1,"bookId":"b9","bookType":null})"},
      {"search", SearchRequest{20, 2, QStringLiteral("c2VjcmV0")}.toJson(),
       R"({"pageSize":20,"pageNum":2,"keyWord":"c2VjcmV0"})"},
      {"shelf cards", byIds.toJson(), R"({"bookIds":["1","2"]})"},
      {"shelf cards, no ids", ClassPageByBookIdsRequest{}.toJson(), R"({"bookIds":null})"},
      {"genre tag", StyleType{QStringLiteral("玄幻"), 4}.toJson(), R"({"styleName":"玄幻","styleNo":4})"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.form), c.text) << c.name;

  EXPECT_EQ(recommend.toString(),
            QStringLiteral("RecommendByBookidRequest{pageSize: 6, pageNum: 1, bookId: b9, bookType: null}"));
}

TEST(WritingForms, ObtainingResourcesRequest) {
  ObtainingResourcesRequest bare;
  bare.bookId = QStringLiteral("b");
  bare.chapterId = QStringLiteral("c");
  // autoPurchases starts at 0 and not empty, so a bare request states it outright, while the
  // screen parameters are null until set.
  EXPECT_EQ(written(bare.toJson()), R"({"bookId":"b","chapterId":"c","autoPurchases":0,"screenParamsVO":null})");

  ObtainingResourcesRequest full = bare;
  full.autoPurchases = 1;
  // The view's size is divided by the pixel ratio: 750 / 2.0 gives "375.0" and 1624 / 2.0 gives
  // "812.0". The sizes are written as texts with one decimal and the ratio with two. ofView() also
  // fills thumbnail and imageFormat but leaves displayRatio null.
  full.screenParamsVO = ScreenParamsVo::ofView(QSizeF(750, 1624), 2.0);
  EXPECT_EQ(written(full.toJson()),
            R"({"bookId":"b","chapterId":"c","autoPurchases":1,"screenParamsVO":{"logicalWidth":"375.0",)"
            R"("logicalHeight":"812.0","devicePixelRatio":"2.00","displayRatio":null,"thumbnail":false,)"
            R"("imageFormat":"webp"}})");

  // A default record has none of the values ofView() supplies: thumbnail is null here, not false.
  EXPECT_EQ(written(ScreenParamsVo{}.toJson()),
            R"({"logicalWidth":null,"logicalHeight":null,"devicePixelRatio":null,"displayRatio":null,)"
            R"("thumbnail":null,"imageFormat":null})");
}
