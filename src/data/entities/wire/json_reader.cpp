/*
 * Turns server bytes into a JSON tree, then gives record decoders typed access to one object of it
 * at a time. parse drives a SAX parse into BoundedDomBuilder and returns the finished tree or an
 * error. A decoder then puts a Reader on an object, reads it key by key and calls finish; nested
 * records put further Readers on the inner objects. Once error_ is set, find yields nothing, so
 * later reads cannot replace the first fault. As a fault passes outward, underKey and atIndex put
 * the outer steps in front of its path. The Readers alive on one thread share the counter
 * recordDepth.
 */
#include "data/entities/wire/json_reader.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "data/entities/wire/text_form.h"

namespace wire {

QString DecodeError::text() const {
  if (path.empty()) return QString::fromStdString(reason);
  return QString::fromStdString(path + ": " + reason);
}

void abortOnMisuse(const char* what) {
  std::fprintf(stderr, "wire::Decoded misused: %s\n", what);
  std::abort();
}

namespace {

// A DOM builder with a limit on nesting: one level more than the limit stops the
// parse at once, before anything deep is built. An object's members are gathered
// first and put in place at its end, in room made for all of them: ordered_json
// keeps members as pairs with a const key, so each time its list grows it copies
// every member, deeply. What it builds is what nlohmann's own builder builds: the
// members in the order they first came, a repeated key keeping the last value.
class BoundedDomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit BoundedDomBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) { return put(value); }
  bool binary(binary_t& value) { return put(std::move(value)); }
  bool key(string_t& value) {
    // The name waits in the open level until its value arrives; for a nested value that is only
    // when the inner end event calls put.
    open_[used_ - 1].key = value;
    return true;
  }
  bool start_object(std::size_t) { return enter(true); }
  bool end_object() {
    // The level is closed before put runs, so the finished object lands in its parent, or in root_
    // when it was the outermost. The reference stays good because open_ grows only in enter.
    Open& done = open_[--used_];
    Json object(Json::value_t::object);
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.reserve(done.members.size());
    for (auto& member : done.members) {
      // A repeated key overwrites in place: {"a":1,"b":2,"a":3} gives a=3, then b=2. The search is
      // linear in the members placed so far, so an object costs quadratic time in its number of
      // keys.
      const auto same =
          std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == member.first; });
      if (same != members.end()) {
        same->second = std::move(member.second);
      } else {
        members.emplace_back(std::move(member.first), std::move(member.second));
      }
    }
    // Clearing keeps the list's capacity, which the next object at this depth uses again.
    done.members.clear();
    return put(std::move(object));
  }
  bool start_array(std::size_t) { return enter(false); }
  bool end_array() {
    Open& done = open_[--used_];
    Json array(Json::value_t::array);
    // The exchange leaves an empty list behind; without it the next array at this depth could
    // start with leftovers.
    array.get_ref<Json::array_t&>() = std::exchange(done.elements, {});
    return put(std::move(array));
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception& error) {
    reason_ = error.what();
    // Returning false ends the parse; parse then reports the text kept in reason_.
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  const std::string& reason() const { return reason_; }

 private:
  // An object or array whose end has not come yet. Kept for the next one at its
  // depth, so that the list its members are gathered in is made once.
  struct Open {
    bool object = false;
    std::string key;  // of the member whose value comes next
    std::vector<std::pair<std::string, Json>> members;
    Json::array_t elements;
  };

  template <class Value>
  bool put(Value&& value) {
    // With no level open, the value is the whole document: a bare scalar, or the outermost object
    // or array just closed.
    if (used_ == 0) {
      root_ = Json(std::forward<Value>(value));
    } else if (Open& into = open_[used_ - 1]; into.object) {
      into.members.emplace_back(std::move(into.key), Json(std::forward<Value>(value)));
    } else {
      into.elements.emplace_back(std::forward<Value>(value));
    }
    return true;
  }

  bool enter(bool object) {
    // used_ counts the levels already open, so 256 nested levels pass and the start of the 257th
    // is refused.
    if (used_ >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep_ = true;
      return false;
    }
    // A level is made only when this depth is reached for the first time; otherwise the one left
    // by an earlier sibling is taken over, its lists already emptied by the end events.
    if (used_ == open_.size()) {
      // Room for the usual few levels and members at once, rather than growing by one.
      if (open_.empty()) open_.reserve(kFirstRoom);
      open_.emplace_back().members.reserve(kFirstRoom);
    }
    open_[used_++].object = object;
    return true;
  }

  static constexpr std::size_t kFirstRoom = 8;

  Json& root_;
  std::vector<Open> open_;
  // Levels below used_ are open; those from used_ up to the size of open_ are closed and kept for
  // reuse.
  std::size_t used_ = 0;
  bool tooDeep_ = false;
  std::string reason_;
};

// Records nest records (comment replies, sub-channels); decoding recurses once
// per record level, so a limit keeps hostile input from exhausting the stack.
constexpr int kMaxRecordDepth = 128;
// Counts the Readers alive on this thread. Since a nested record is decoded while its parent's
// Reader still exists, this equals the record nesting, and threads do not disturb each other.
thread_local int recordDepth = 0;

std::string expectedFound(const char* expected, const Json& found) {
  return std::string("expected ") + expected + ", found " + typeName(found);
}

}  // namespace

Decoded<Json> parse(std::string_view bytes) {
  Json root;
  BoundedDomBuilder builder(root);
  bool complete = false;
  try {
    // The final true asks for strict parsing: anything but white space after the first complete
    // value is an error.
    complete = Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::json::input_format_t::json, true);
  } catch (const Json::exception& error) {
    return DecodeError{{}, std::string("not JSON: ") + error.what()};
  }
  // Must be tested before complete: a depth stop also makes the parse return false, but leaves
  // reason_ empty, and the message would say only "not JSON: ".
  if (builder.tooDeep()) return DecodeError{{}, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
  if (!complete) return DecodeError{{}, "not JSON: " + builder.reason()};
  return Decoded<Json>(std::move(root));
}

const char* typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "real";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "list";
    case Json::value_t::object:
      return "object";
    default:
      return "binary";
  }
}

// A dot joins two keys but not a key and an index: "list" over "[3].bookType" gives
// "list[3].bookType", and "a" over "b" gives "a.b". An empty inner path means the value under the
// key is itself at fault, so the key stands alone.
DecodeError underKey(std::string_view key, const DecodeError& inner) {
  std::string path(key);
  if (!inner.path.empty()) {
    if (inner.path.front() != '[') path += '.';
    path += inner.path;
  }
  return DecodeError{std::move(path), inner.reason};
}

DecodeError atIndex(std::size_t index, const DecodeError& inner) {
  std::string path = "[" + std::to_string(index) + "]";
  if (!inner.path.empty()) {
    if (inner.path.front() != '[') path += '.';
    path += inner.path;
  }
  return DecodeError{std::move(path), inner.reason};
}

const Json& nullJson() {
  // Static, so that the reference handed out, and any Reader built on it, never outlives the
  // value.
  static const Json null;
  return null;
}

Reader::Reader(const Json& json, AbsentObject absent) {
  // Counted even when this Reader ends up failed, because the destructor takes one off in every
  // case. The 129th nested Reader fails. A null accepted as an empty record leaves both members_
  // and error_ unset, so each key then reads as missing.
  ++recordDepth;
  if (recordDepth > kMaxRecordDepth) {
    error_ = DecodeError{{}, "records nested deeper than " + std::to_string(kMaxRecordDepth) + " levels"};
  } else if (json.is_object()) {
    members_ = json.get_ptr<const Json::object_t*>();
  } else if (!json.is_null() || absent == AbsentObject::Fails) {
    error_ = DecodeError{{}, expectedFound("object", json)};
  }
}

Reader::~Reader() { --recordDepth; }

// Searches in a circle from just behind the last hit, so reading keys in the order they were sent
// takes one comparison each. With members a, b, c, finding b sets hint_ to 2; a read of a then
// tries index 2, wraps to 0 and hits. A missing key costs a full round and leaves hint_ alone.
const Json* Reader::find(std::string_view key) {
  if (error_ || !members_) return nullptr;
  const std::size_t count = members_->size();
  const auto first = members_->begin();
  for (std::size_t step = 0; step < count; ++step) {
    std::size_t index = hint_ + step;
    if (index >= count) index -= count;
    const auto member = first + static_cast<std::ptrdiff_t>(index);
    if (member->first == key) {
      hint_ = index + 1 < count ? index + 1 : 0;
      return &member->second;
    }
  }
  return nullptr;
}

void Reader::fail(std::string_view key, std::string reason) {
  if (!error_) error_ = DecodeError{std::string(key), std::move(reason)};
}

void Reader::wrongType(std::string_view key, const char* expected, const Json& found) {
  fail(key, expectedFound(expected, found));
}

void Reader::nestedFault(std::string_view key, const DecodeError& inner) {
  if (!error_) error_ = underKey(key, inner);
}

void Reader::text(std::string_view key, std::optional<QString>& out) {
  // Emptied first, so that a missing key, null, wrong type or earlier fault cannot leave an old
  // value in place.
  out.reset();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  const auto* text = value->get_ptr<const Json::string_t*>();
  if (!text) return wrongType(key, "text", *value);
  out = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

namespace {

// The integer of `value`, or nullptr-like failure text.
std::optional<qint64> integerOf(const Json& value, std::string& reason) {
  // Unsigned has to be tried first: the library's signed pointer access also accepts unsigned
  // numbers, and 9223372036854775808 read that way would come out negative instead of being
  // refused.
  if (const auto* u = value.get_ptr<const Json::number_unsigned_t*>()) {
    if (*u > static_cast<Json::number_unsigned_t>(std::numeric_limits<qint64>::max())) {
      reason = "integer out of range";
      return std::nullopt;
    }
    return static_cast<qint64>(*u);
  }
  if (const auto* i = value.get_ptr<const Json::number_integer_t*>()) return static_cast<qint64>(*i);
  reason = expectedFound("integer", value);
  return std::nullopt;
}

}  // namespace

void Reader::integer(std::string_view key, std::optional<qint64>& out) {
  out.reset();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  std::string reason;
  out = integerOf(*value, reason);
  if (!out) fail(key, std::move(reason));
}

void Reader::requiredInteger(std::string_view key, qint64& out) {
  out = 0;
  if (error_) return;
  const Json* value = find(key);
  if (!value) return fail(key, "required key missing");
  // Null is not let through here as integer does; integerOf refuses it with "expected integer,
  // found null".
  std::string reason;
  const std::optional<qint64> number = integerOf(*value, reason);
  if (!number) return fail(key, std::move(reason));
  out = *number;
}

void Reader::boolean(std::string_view key, std::optional<bool>& out) {
  out.reset();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  const auto* flag = value->get_ptr<const Json::boolean_t*>();
  if (!flag) return wrongType(key, "boolean", *value);
  out = *flag;
}

void Reader::flag(std::string_view key, bool& out) {
  std::optional<bool> value;
  boolean(key, value);
  out = value.value_or(false);
}

void Reader::date(std::string_view key, std::optional<QDateTime>& out) {
  std::optional<QString> text;
  this->text(key, text);
  out.reset();
  // A wrong type has already been recorded by text and arrives here as an empty optional, just
  // like a missing key.
  if (!text || text->isEmpty()) return;
  // Qt's ISO form already takes a blank in place of the T between date and time.
  QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!parsed.isValid()) return fail(key, "not an ISO 8601 date-time: " + text->toStdString());
  out = std::move(parsed);
}

void Reader::any(std::string_view key, Json& out) {
  const Json* value = find(key);
  // Copies the value, so the record does not depend on the tree. After an earlier fault this gives
  // null.
  out = value ? *value : Json();
}

void Reader::texts(std::string_view key, QStringList& out) {
  out.clear();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  if (!value->is_array()) return wrongType(key, "list", *value);
  out.reserve(static_cast<qsizetype>(value->size()));
  std::size_t index = 0;
  for (const Json& element : *value) {
    const auto* text = element.get_ptr<const Json::string_t*>();
    if (!text) {
      // One bad element drops those already read. With a number at position 2 of "tags" the
      // fault's path becomes "tags[2]".
      out.clear();
      return nestedFault(key, atIndex(index, DecodeError{{}, expectedFound("text", element)}));
    }
    out.append(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    ++index;
  }
}

void Reader::requiredTexts(std::string_view key, QStringList& out) {
  out.clear();
  if (error_) return;
  const Json* value = find(key);
  if (!value) return fail(key, "required key missing");
  // Checked here because texts takes null for an empty list.
  if (value->is_null()) return wrongType(key, "list", *value);
  texts(key, out);
}

void Reader::textTable(std::string_view key, QMap<QString, QString>& out) {
  out.clear();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  if (!value->is_object()) return wrongType(key, "object", *value);
  // The entry's own name becomes the inner path, as in "payInfo.sign: expected text, found
  // integer". QMap sorts by key, so the order the server sent is not kept.
  for (const auto& [name, entry] : value->items()) {
    const auto* text = entry.get_ptr<const Json::string_t*>();
    if (!text) {
      out.clear();
      return nestedFault(key, DecodeError{name, expectedFound("text", entry)});
    }
    out.insert(QString::fromStdString(name), QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
  }
}

void Reader::textFormTable(std::string_view key, QMap<QString, QString>& out) {
  out.clear();
  const Json* value = find(key);
  if (!value || value->is_null()) return;
  if (!value->is_object()) return wrongType(key, "object", *value);
  // Entries of any type are accepted, so only a value that is not an object can fail.
  for (const auto& [name, entry] : value->items()) out.insert(QString::fromStdString(name), show(entry));
}

template <class Check>
void Reader::skip(std::string_view key, Check isExpected, const char* expected) {
  const Json* value = find(key);
  if (value && !value->is_null() && !isExpected(*value)) wrongType(key, expected, *value);
}

void Reader::skipText(std::string_view key) {
  skip(
      key, [](const Json& v) { return v.is_string(); }, "text");
}

void Reader::skipInteger(std::string_view key) {
  // Goes through integer rather than a type test, so a number beyond the qint64 range fails even
  // though it is dropped.
  std::optional<qint64> dropped;
  integer(key, dropped);
}

void Reader::skipBoolean(std::string_view key) {
  skip(
      key, [](const Json& v) { return v.is_boolean(); }, "boolean");
}

void Reader::skipTexts(std::string_view key) {
  // Reading into a throwaway list checks each element too, not just that the value is a list.
  QStringList dropped;
  texts(key, dropped);
}

}  // namespace wire
