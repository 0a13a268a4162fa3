/*
 * Tests the JSON layer beneath the records. Bytes pass through parse(), which limits nesting, into
 * a Json value; a Reader then pulls typed fields out of it and remembers a failure until finish()
 * hands back the record or the error. The Writer goes the other way and builds an object key by
 * key, and show() prints values for debug texts. Small structs declared inside the tests stand in
 * for records where nested decoding is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"
#include "entity_testing.h"

using entity_testing::json;
using wire::Json;

// The rows are empty input, a cut-off object, a second value after the first, a byte that is not
// valid UTF-8, a number too large for a double, and 257 opening brackets. The last is also
// unclosed, yet depth must be the reason given, so the limit applies before the missing brackets
// are noticed.
TEST(WireParse, RefusesWhatIsNotOneJsonValue) {
  struct Case {
    std::string bytes;
    std::string reasonStart;
  } cases[] = {
      {"", "not JSON"},        {"{\"code\": 200", "not JSON"},
      {"{} {}", "not JSON"},   {"{\"a\": \"\xff\"}", "not JSON"},
      {"[1e999]", "not JSON"}, {std::string(wire::kMaxJsonDepth + 1, '['), "nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    // Only the start is shown, since the nesting row is 257 characters long.
    SCOPED_TRACE(c.bytes.substr(0, 20));
    wire::Decoded<Json> parsed = wire::parse(c.bytes);
    ASSERT_FALSE(parsed.ok());
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test. The detail after the prefix is left open.
    EXPECT_EQ(parsed.error().reason.rfind(c.reasonStart, 0), 0u) << parsed.error().reason;
  }
}

TEST(WireParse, KeepsKeyOrderAndTellsIntegersFromReals) {
  // Exactly 256 levels must pass, one fewer than the input refused in the test above.
  wire::Decoded<Json> parsed =
      wire::parse(std::string(wire::kMaxJsonDepth, '[') + std::string(wire::kMaxJsonDepth, ']'));
  EXPECT_TRUE(parsed.ok()) << "the deepest nesting allowed still parses";

  const Json value = json(R"({"z": 3, "a": 3.0, "m": -0})");
  // 3.0 keeps its fraction and stays a real, while -0 is read as an integer and loses its sign.
  EXPECT_EQ(wire::dump(value), R"({"z":3,"a":3.0,"m":0})");
  EXPECT_STREQ(wire::typeName(value["z"]), "integer");
  EXPECT_STREQ(wire::typeName(value["a"]), "real");
}

TEST(WireParse, BuildsWhatTheLibrarysOwnBuilderBuilds) {
  // The rows reach for the edges: u is the largest unsigned 64-bit integer and i the smallest
  // signed one, some keys are empty, and some inputs are a lone value without an object around it.
  const std::string cases[] = {
      R"({"code":200,"message":"success","data":{"bookId":"1001","title":"t"}})",
      // A repeated key keeps its first place and its last value.
      R"({"a":1,"b":2,"a":{"x":[3]},"c":null,"b":"two"})",
      R"([{"id":0,"tags":["1","2"]},{"id":1,"tags":[]},{},[],[[{"deep":{"er":[true,false]}}]]])",
      R"({"long key of more than sixteen letters":"a value of more than sixteen letters","n":-12.5e3,"u":18446744073709551615,"i":-9223372036854775808})",
      R"({"text":"\u4e66\u540d \"quoted\" \\ \n","书名":"第3话"})",
      R"("a lone text")",
      "3.0",
      "null",
      R"({"":{"":{"":0}}})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    wire::Decoded<Json> parsed = wire::parse(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
    const Json expected = Json::parse(text);
    EXPECT_EQ(parsed.value(), expected);
    EXPECT_EQ(wire::dump(parsed.value()), wire::dump(expected)) << "same keys in the same order";
  }
}

// The path is put together across decoders: the leaf knows only "n", and the list around it adds
// "leaves[1]". Indexes count from zero, so the second element is the faulty one.
TEST(WireReader, ReportsTheFullPathOfANestedFault) {
  struct Leaf {
    std::optional<qint64> n;
    static wire::Decoded<Leaf> fromJson(const Json& j) {
      // With AbsentObject::Fails a null in place of the object is an error; the null element in
      // the list further down relies on this.
      wire::Reader r(j, wire::AbsentObject::Fails);
      Leaf leaf;
      r.integer("n", leaf.n);
      return r.finish(leaf);
    }
  };
  struct Root {
    QList<Leaf> leaves;
    static wire::Decoded<Root> fromJson(const Json& j) {
      wire::Reader r(j, wire::AbsentObject::Fails);
      Root root;
      r.list("leaves", root.leaves);
      return r.finish(root);
    }
  };
  wire::Decoded<Root> root = Root::fromJson(json(R"({"leaves": [{"n": 1}, {"n": "2"}]})"));
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().path, "leaves[1].n");
  EXPECT_EQ(root.error().reason, "expected integer, found text");
  EXPECT_EQ(root.error().text(), QStringLiteral("leaves[1].n: expected integer, found text"));

  // A list at the top level has no key of its own, so the path starts with the index.
  wire::Decoded<QList<Leaf>> list = wire::decodeList<Leaf>(json(R"([{"n": 1}, null])"));
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().path, "[1]");
  EXPECT_EQ(list.error().reason, "expected object, found null");
}

// The fields are asked for in another order than the document has them, and "c" is asked for again
// after a key that is not there. The lookup therefore must not depend on moving forward only. A
// missing key leaves its field empty and is no failure.
TEST(WireReader, FindsKeysInAnyOrder) {
  const Json value = json(R"({"c": "3", "b": 2, "a": true})");
  wire::Reader reader(value, wire::AbsentObject::Fails);
  std::optional<bool> a;
  std::optional<qint64> b;
  std::optional<QString> c, missing;
  reader.boolean("a", a);
  reader.integer("b", b);
  reader.text("c", c);
  reader.text("missing", missing);
  reader.text("c", c);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(a, true);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, QStringLiteral("3"));
  EXPECT_FALSE(missing.has_value());
}

TEST(WireReader, IntegersBeyondSixtyFourBitsFail) {
  const Json value = json(R"({"big": 18446744073709551615, "max": 9223372036854775807, "min": -9223372036854775808})");
  wire::Reader reader(value, wire::AbsentObject::Fails);
  std::optional<qint64> max, min, big;
  // The two limits are read and checked before the oversized value, so the failure that follows
  // can come from "big" alone.
  reader.integer("max", max);
  reader.integer("min", min);
  EXPECT_EQ(max, std::numeric_limits<qint64>::max());
  EXPECT_EQ(min, std::numeric_limits<qint64>::min());
  reader.integer("big", big);
  EXPECT_TRUE(reader.failed());
  // The 0 is only there to give finish() a value to wrap; after a failed read the error comes back
  // instead.
  EXPECT_EQ(reader.finish(0).error().reason, "integer out of range");
}

TEST(WireReader, DeeplyNestedRecordsFailInsteadOfExhaustingTheStack) {
  struct Node {
    QList<Node> kids;
    static wire::Decoded<Node> fromJson(const Json& j) {
      wire::Reader r(j, wire::AbsentObject::Fails);
      Node node;
      r.list("kids", node.kids);
      return r.finish(node);
    }
  };
  // Built in code, past what parse() would let through.
  Json deep = Json::object();
  // Each round adds an object and a list around the previous value. 200 rounds give 201 records
  // inside one another, over the limit of 128, and 401 JSON levels, over the 256 that parse()
  // accepts.
  for (int level = 0; level < 200; ++level) {
    Json parent = Json::object();
    parent["kids"] = Json::array({std::move(deep)});
    deep = std::move(parent);
  }
  wire::Decoded<Node> node = Node::fromJson(deep);
  ASSERT_FALSE(node.ok());
  EXPECT_EQ(node.error().reason, "records nested deeper than 128 levels");
}

TEST(WireWriter, WritesKeysInOrderWithNullForEmptyFields) {
  // An empty date is written as an empty text, while the other empty fields here become null. A
  // set date carries milliseconds and a Z for UTC.
  const Json form = wire::Writer()
                        .text("t", QStringLiteral("文"))
                        .text("none", std::nullopt)
                        .integer("i", 7)
                        .boolean("b", false)
                        .texts("l", QStringList{"x"})
                        .texts("nl", std::optional<QStringList>())
                        .integers("p", QList<qint64>{2, 5})
                        .date("d", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))
                        .date("nd", std::nullopt)
                        .null("n")
                        .take();
  EXPECT_EQ(wire::dump(form), R"({"t":"文","none":null,"i":7,"b":false,"l":["x"],"nl":null,"p":[2,5],)"
                              R"("d":"2024-01-02T03:04:05.000Z","nd":"","n":null})");
}

TEST(WireTextForm, PrintsValuesTheWayTheDebugTextsShowThem) {
  EXPECT_EQ(wire::show(std::optional<QString>()), QStringLiteral("null"));
  EXPECT_EQ(wire::show(std::optional<qint64>(3)), QStringLiteral("3"));
  EXPECT_EQ(wire::show(QStringList{"a", "b"}), QStringLiteral("[a, b]"));
  // Texts print without quotes, so the result is not JSON and cannot be parsed back. 1.0 keeps its
  // fraction, which tells it from the integer 1.
  EXPECT_EQ(wire::show(json(R"({"k": [1, 1.0, 1.5, "t", true, null], "o": {}})")),
            QStringLiteral("{k: [1, 1.0, 1.5, t, true, null], o: {}}"));
}
