# Sources of the benchmark program bench_sale_engine.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  bench_database.cpp
  bench_database.h
  sale_engine_bench.cpp
)
