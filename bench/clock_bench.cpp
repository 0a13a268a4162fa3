// Reading the clock sits on every request and every timer; it must stay cheap.

#include "platform/clock.h"

#include <benchmark/benchmark.h>

static void BM_ClockNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::Clock::nowMs());
}
BENCHMARK(BM_ClockNow);
