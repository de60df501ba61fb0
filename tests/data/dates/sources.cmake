# Sources of the data test program of tests/data/zones.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  local_day_zone_test.cpp
)
