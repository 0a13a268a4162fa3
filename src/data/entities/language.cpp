/*
 * Asks for a language and decodes the answer with its table of interface texts. The response can
 * also be written back to JSON under the same keys it is read from, and both records have a text
 * form for printing.
 */
#include "data/entities/language.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_form.h"

wire::Json LanguageRequest::toJson() const {
  return wire::Writer().text("code", code).text("language", language).text("country", country).take();
}

QString LanguageRequest::toString() const {
  return "LanguageRequest[code=" + wire::show(code) + ", language=" + wire::show(language) +
         ", country=" + wire::show(country) + "]";
}

wire::Decoded<LanguageResponse> LanguageResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  LanguageResponse language;
  reader.text("name", language.name);
  reader.text("code", language.code);
  reader.text("language", language.language);
  reader.text("country", language.country);
  // Values that are not JSON strings are converted rather than refused: a number 5 in the table
  // becomes the text "5".
  reader.textFormTable("info", language.info);
  return reader.finish(std::move(language));
}

wire::Decoded<QList<LanguageResponse>> LanguageResponse::listFromJson(const wire::Json& list) {
  return wire::decodeList<LanguageResponse>(list);
}

// Must stay in step with fromJson(), or a written record would not read back the same. Converted
// table values go out as texts, so a number 5 from the server does not return as a number.
wire::Json LanguageResponse::toJson() const {
  return wire::Writer()
      .text("name", name)
      .text("code", code)
      .text("language", language)
      .text("country", country)
      .textTable("info", info)
      .take();
}

// Prints the whole text table, so the result can be long. The ", " before the closing bracket is
// part of the fixed format.
QString LanguageResponse::toString() const {
  return "LanguageResponse[name=" + wire::show(name) + ", code=" + wire::show(code) +
         ", language=" + wire::show(language) + ", country=" + wire::show(country) + ", info=" + wire::show(info) +
         ", ]";
}
