# Sources of the benchmark program bench_register_screen.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_bench_sources(
  card_pictures_bench.cpp
  register_screen_bench.cpp
  register_shop.h
  register_sign_in_bench.cpp
)
