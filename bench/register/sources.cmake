# Sources of the benchmark program bench_register.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  product_picture_bench.cpp
  register_bench.cpp
)
