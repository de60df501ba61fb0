# Sources of the benchmark program bench_sync_engine.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  sync_engine_bench.cpp
)
