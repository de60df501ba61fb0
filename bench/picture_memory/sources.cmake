# Sources of the benchmark program bench_picture_memory.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  picture_memory_bench.cpp
)
