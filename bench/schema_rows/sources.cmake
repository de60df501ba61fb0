# Sources of the benchmark program bench_schema_rows.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  schema_rows_bench.cpp
)
