#pragma once
// Small helpers for the record tests: JSON from literal text, and the outcome
// of a decoder as "ok" or the path of the key that failed.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

namespace entity_testing {

inline wire::Json json(const std::string& text) {
  wire::Decoded<wire::Json> parsed = wire::parse(text);
  EXPECT_TRUE(parsed.ok()) << text << " -> " << parsed.error().text().toStdString();
  return parsed ? parsed.value() : wire::Json();
}

inline std::string failure(const wire::DecodeError& error) {
  if (error.path.empty()) return "fails: " + error.reason;
  return "fails at " + error.path + ": " + error.reason;
}

// "ok", or "fails at <path>: <reason>".
using DecodeOutcome = std::function<std::string(const wire::Json&)>;

template <class T>
DecodeOutcome outcomeOf() {
  return [](const wire::Json& value) -> std::string {
    wire::Decoded<T> decoded = T::fromJson(value);
    if (decoded) return "ok";
    return failure(decoded.error());
  };
}

template <class T>
DecodeOutcome listOutcomeOf() {
  return [](const wire::Json& value) -> std::string {
    auto decoded = T::listFromJson(value);
    if (decoded) return "ok, " + std::to_string(decoded->size()) + " elements";
    return failure(decoded.error());
  };
}

struct DecodingCase {
  std::string name;
  DecodeOutcome decode;
  std::string input;
  std::string expected;  // "ok", "fails: <reason>" or "fails at <path>: <reason>"
};

inline void runCases(const std::vector<DecodingCase>& cases) {
  for (const DecodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.decode(json(c.input)), c.expected) << c.input;
  }
}

inline std::string written(const wire::Json& form) { return wire::dump(form); }

}  // namespace entity_testing
