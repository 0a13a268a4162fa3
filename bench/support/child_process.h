#pragma once
// Programs that a benchmark starts as processes of their own, to time a whole
// start: the benchmark program runs one in place of the benchmarks when its
// first argument is "--child=<name>".

namespace bench_support {

using ChildMain = int (*)(int argc, char** argv);

// Registers `main` under `name`; call from a static initialiser. Answers true.
bool registerChild(const char* name, ChildMain main);

// The child that the arguments ask for, or null.
ChildMain childFor(int argc, char** argv);

}  // namespace bench_support
