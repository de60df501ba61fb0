# Sources of the benchmark program bench_reports_screen.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  reports_screen_bench.cpp
  shop_file_source.cpp
)
