# Sources of the benchmark program bench_camera.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  camera_bench.cpp
)
