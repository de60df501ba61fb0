# Sources of the benchmark program bench_receipts.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  print_logo_bench.cpp
  receipts_bench.cpp
  sale_sheet_logo_bench.cpp
)
