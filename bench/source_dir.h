#pragma once
// The source tree the benchmarks were configured from (shipped program tree,
// sample data beside it).  Kept out of the compile flags so that the
// benchmark sources compile the same in every clone and the compiler cache
// serves them.
#include <string>

const std::string& zv_bench_source_dir();
