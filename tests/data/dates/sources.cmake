# Sources of the data test program of tests/data/dates.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  clock_set_back_test.cpp
  local_day_zone_test.cpp
  report_totals_zone_test.cpp
)
