# Sources of the benchmark program bench_sales_history.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  sales_history_bench.cpp
)
