# Sources of the benchmark program bench_l10n.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  l10n_bench.cpp
)
