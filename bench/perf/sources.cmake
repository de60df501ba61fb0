# Sources of the benchmark program bench_perf.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  bench_files.h
  bench_waits.h
  busy_disk.h
  paired_timing.h
  perf_bench.cpp
  plain_sqlite.h
  process_figures.h
  shop_file.cpp
  shop_file.h
  stall_meter.h
)
