# Sources of the benchmark program bench_kitchen.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  kitchen_bench.cpp
)
