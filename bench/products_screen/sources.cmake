# Sources of the benchmark program bench_products_screen.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  products_screen_bench.cpp
)
