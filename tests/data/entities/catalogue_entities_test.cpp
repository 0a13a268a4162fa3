/*
 * Checks the catalogue records in both directions: literal JSON goes through fromJson or
 * listFromJson and the resulting fields are compared, while records built by hand go through
 * toJson and are compared with exact text. The decoders return a result object, so a test takes
 * value() where decoding must succeed and asks ok() where it must fail. The tests share no state
 * and can run in any order. The last one creates a QWidget and therefore needs a running
 * QApplication.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "data/entities/book_detail.h"
#include "data/entities/catalogue_filters.h"
#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"
#include "data/entities/obtaining_resources.h"
#include "data/entities/response_info.h"
#include "entity_testing.h"

using namespace entity_testing;

TEST(ResponseInfo, MovingTheEnvelopeHandsOverItsDataWhole) {
  wire::Json body = json(R"({"code": 200, "message": "success", "data": {"list": [{"bookId": "1"}]}})");
  // Taken before the move, because body has no dependable content once it has been handed to
  // fromJson; the checks below compare against this copy.
  const wire::Json copy = body;
  const ResponseInfo moved = ResponseInfo::fromJson(std::move(body)).value();
  const ResponseInfo copied = ResponseInfo::fromJson(copy).value();
  EXPECT_EQ(moved, copied);
  EXPECT_EQ(moved.data, copy["data"]);

  // Failure must be reported through ok() on the moved path too: here code is text where an
  // integer is expected, and the next input is no object at all.
  wire::Json bad = json(R"({"code": "200", "data": 1})");
  EXPECT_FALSE(ResponseInfo::fromJson(std::move(bad)).ok());
  EXPECT_FALSE(ResponseInfo::fromJson(wire::Json()).ok());
}

TEST(ResponseInfo, ItsStoredFormDecodesToTheSameEnvelope) {
  ResponseInfo local;
  local.code = 200;
  local.message = QStringLiteral("success");
  local.data = json(R"([{"url": "/d/1.jpg", "width": 0, "height": 0}])");
  const std::string stored = written(local.toJson());
  // The whole text is compared, so the key order data, code, message is part of the check,
  // although the fields were assigned in another order.
  EXPECT_EQ(stored, R"({"data":[{"url":"/d/1.jpg","width":0,"height":0}],"code":200,"message":"success"})");
  EXPECT_EQ(ResponseInfo::fromJson(json(stored)).value(), local);

  ResponseInfo missing;
  missing.code = 500;
  // Unset fields are written as explicit nulls, not left out, so the three keys are present in
  // both stored forms.
  EXPECT_EQ(written(missing.toJson()), R"({"data":null,"code":500,"message":null})");
  EXPECT_EQ(missing.toString(), QStringLiteral("code=500,message=null,data=null"));
  EXPECT_EQ(local.toString(), QStringLiteral("code=200,message=success,data=[{url: /d/1.jpg, width: 0, height: 0}]"));
}

TEST(BookDetailResponse, KeepsTheKeptKeysInOrder) {
  const BookDetailResponse book = BookDetailResponse::fromJson(json(R"({
      "bookId": "b1", "title": "书", "bookCover": "c", "bookType": "2", "total": 2, "author": "a",
      "styles": ["s"], "desc": "d", "updateDate": "2024", "updateTo": "第2章", "price": 100, "vipPrice": 80,
      "ifFree": 1, "bookStatus": "1", "turnWay": 0,
      "chapterInfos": [{"bookId": "b1", "chapterId": "c1", "chapterName": "一", "sort": 1, "ifFree": 2, "price": 5,
                        "vipPrice": 3, "lockIconStatus": 3, "size": 1024, "supportOnline": 0}, null],
      "styles2": [{"styleName": "玄幻", "styleNo": 4}]})"))
                                      .value();
  EXPECT_EQ(book.bookId, QStringLiteral("b1"));
  EXPECT_EQ(book.title, QStringLiteral("书"));
  EXPECT_EQ(book.bookStatus, QStringLiteral("1"));
  EXPECT_EQ(book.price, 100);
  EXPECT_EQ(book.turnWay, 0);
  // Fatal, because the code below indexes entries 0 and 1. The count of 2 includes the null
  // element, which becomes an empty ChapterInfo instead of being dropped, so positions match the
  // input.
  ASSERT_EQ(book.chapterInfos.size(), 2);
  const ChapterInfo& first = book.chapterInfos[0];
  EXPECT_EQ(first.chapterName, QStringLiteral("一"));
  // The 3 in the JSON has to equal this constant, so the two must change together.
  EXPECT_EQ(first.lockIconStatus, ChapterLock::mustBeBought);
  EXPECT_EQ(first.size, 1024);
  EXPECT_EQ(first.supportOnline, 0);
  EXPECT_FALSE(first.downloaded.has_value()) << "no key fills the local flag";
  EXPECT_EQ(book.chapterInfos[1], ChapterInfo{});
  ASSERT_EQ(book.styles2.size(), 1);
  EXPECT_EQ(book.styles2[0].styleNo, 4);

  // Designated initialisers need an aggregate and must follow the declaration order of the
  // members; reordering BookDetailResponse breaks this line. Members not named here keep their
  // defaults.
  const BookDetailResponse local{.bookId = QStringLiteral("i_book_1"),
                                 .title = QStringLiteral("t"),
                                 .bookType = QStringLiteral("2"),
                                 .turnWay = 1};
  EXPECT_TRUE(local.chapterInfos.isEmpty());
  EXPECT_FALSE(local.author.has_value());
}

TEST(ObtainingResourcesResponse, DecodedFilesAreRemote) {
  const auto files = ObtainingResourcesResponse::listFromJson(json(R"([
      {"url": "https://x/1.webp", "sort": 1, "height": 1200, "width": 800, "fileName": "1.webp", "encType": 1,
       "size": 2048, "mediaType": 0}])"));
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 1);
  const ObtainingResourcesResponse& file = files->front();
  EXPECT_EQ(file.width, 800);
  EXPECT_EQ(file.height, 1200);
  EXPECT_EQ(file.encType, 1);
  // The input has no key for this flag, so decoding leaves it false.
  EXPECT_FALSE(file.ifDownloaded);
}

TEST(Dict, EqualsByKeyTreatsEmptyKeysAlike) {
  // An empty key and an absent key are different things: "" matches "" and nullopt matches
  // nullopt, but the two do not match each other. The value plays no part, as the pairs with
  // differing values show.
  const Dict emptyText{QString(""), QStringLiteral("x")};
  const Dict noKey{std::nullopt, QStringLiteral("y")};
  const Dict other{std::nullopt, std::nullopt};
  const Dict one{QStringLiteral("1"), std::nullopt};
  EXPECT_EQ(Dict::all().key, QString(""));
  EXPECT_EQ(Dict::all().value, QStringLiteral("全部"));
  EXPECT_TRUE(Dict::all().equalsByKey(emptyText));
  EXPECT_TRUE(noKey.equalsByKey(other));
  EXPECT_FALSE(Dict::all().equalsByKey(noKey));
  EXPECT_FALSE(one.equalsByKey(noKey));
  EXPECT_TRUE(one.equalsByKey(Dict{QStringLiteral("1"), QStringLiteral("z")}));
  EXPECT_FALSE(one.equalsByKey(emptyText));
}

TEST(ScreenParamsVo, DescribesTheFirstWindowInLogicalPixels) {
  // ofView takes physical pixels and divides by the ratio: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720.
  // Sizes are written as texts with one decimal, the ratio with two.
  const ScreenParamsVo view = ScreenParamsVo::ofView(QSizeF(1920, 1080), 1.5);
  EXPECT_EQ(written(view.toJson()),
            R"({"logicalWidth":"1280.0","logicalHeight":"720.0","devicePixelRatio":"1.50","displayRatio":null,)"
            R"("thumbnail":false,"imageFormat":"webp"})");

  QWidget window;
  window.resize(375, 812);
  window.show();
  const ScreenParamsVo global = ScreenParamsVo::global();
  // Read from the window because it depends on the screen the test runs on. QWidget sizes are
  // already device-independent, so 375 by 812 must come back undivided whatever the ratio is.
  const double ratio = window.devicePixelRatioF();
  EXPECT_EQ(global.logicalWidth, 375.0);
  EXPECT_EQ(global.logicalHeight, 812.0);
  EXPECT_EQ(global.devicePixelRatio, ratio);
  EXPECT_EQ(global.imageFormat, QStringLiteral("webp"));
  EXPECT_EQ(global.thumbnail, false);
}
