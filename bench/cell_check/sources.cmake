# Sources of the benchmark program bench_cell_check.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  cell_check_bench.cpp
  shop_file_source.cpp
)
