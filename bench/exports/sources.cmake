# Sources of the benchmark program bench_exports.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  exports_bench.cpp
)
