# Sources of the benchmark program bench_sync_columns.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  sync_columns_bench.cpp
)
