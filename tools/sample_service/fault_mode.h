#pragma once
// What a listener, or one path on it, does to the requests it gets.

#include <optional>
#include <string>

namespace sample {

enum class FaultKind {
  Ok,           // answer normally
  Refuse,       // listener closed: connect is refused
  Blackhole,    // connect never completes
  Stall,        // request read, never answered
  Delay,        // answer after `value` ms
  Drip,         // body sent in 16-byte chunks, `value` ms apart
  Status,       // answer with HTTP status `value` and an empty JSON body
  Reset,        // connection dropped (RST) before any answer
  Cut,          // body cut after `value` bytes of its announced length
  Redirect,     // 302 to the same path and query on the loopback port `value`
  Huge,         // a JSON envelope of `value` MB, its length announced, made as it is sent
  HugeChunked,  // the same sent in chunks, with no length announced
  Hold,         // request read, answered as usual once the faults are cleared
};

struct FaultMode {
  FaultKind kind = FaultKind::Ok;
  int value = 0;

  bool connectLevel() const { return kind == FaultKind::Refuse || kind == FaultKind::Blackhole; }
};

std::optional<FaultKind> faultKindFromName(const std::string& name);
std::string faultKindName(FaultKind kind);

}  // namespace sample
