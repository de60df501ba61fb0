# Sources of the benchmark program bench_perf.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  perf_bench.cpp
  shop_file.cpp
  shop_file.h
)
