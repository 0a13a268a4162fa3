#pragma once
// Ready answers for the failures the client must survive, to put in place of a
// built-in answer with SampleService::setAnswer (or, for the filters, setFilter):
//   service.setAnswer("/portal/comments", sample::canned::code(500));
//   service.setFilter("/portal/bookDetail", sample::canned::wrongTypes());

#include "sample_service.h"

#include <string>
#include <vector>

namespace sample::canned {

// The business codes the client tells apart: 200, 401, 500, 501, 600, 801, 802.
const std::vector<int>& businessCodes();

// An envelope with that code, the service's message for it and no data.
CannedAnswer code(int code);
// An envelope with that code and the given data (JSON text).
CannedAnswer envelope(int code, const std::string& dataJson);
// 200 with a message and no "data" key at all.
CannedAnswer noData();
// A JSON array where the envelope belongs.
CannedAnswer jsonArray();
// Plain text, no JSON at all.
CannedAnswer plainText();
// 200 with an empty body.
CannedAnswer emptyBody();

// The built-in answer with every scalar in its "data" of the other type:
// integers and booleans become texts, texts become integers.
AnswerFilter wrongTypes();
// The built-in answer, its data kept, under another business code.
AnswerFilter withCode(int code);

// Answers a hostile server could give: every field of the built-in answer's data
// replaced, each kind where it still lets the answer be read as far as it can be.
enum class Hostile {
  wrongType,    // every text an integer, every other value a text
  null,         // every field of the data null
  nullInside,   // every value at every depth null, the objects and lists around them kept
  maxInteger,   // every number at every depth 2^63-1, and so is every text of digits
  hugeArray,    // every list 200,000 long (empty objects for records, else its first value)
  deepNesting,  // every field of the data a list 200,000 levels deep
};
const std::vector<Hostile>& hostileKinds();
std::string hostileName(Hostile kind);
AnswerFilter hostile(Hostile kind);

}  // namespace sample::canned
