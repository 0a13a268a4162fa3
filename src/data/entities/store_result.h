#pragma once
// The answer shape that the payment and the recharge result share: "result", "msg".

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

template <class Answer>
wire::Decoded<Answer> decodeStoreResult(const wire::Json& json, wire::AbsentObject absent) {
  wire::Reader reader(json, absent);
  Answer answer;
  reader.text("result", answer.result);
  reader.text("msg", answer.msg);
  return reader.finish(std::move(answer));
}

inline wire::Json storeResultJson(const std::optional<QString>& result, const std::optional<QString>& msg) {
  return wire::Writer().text("result", result).text("msg", msg).take();
}
