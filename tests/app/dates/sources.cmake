# Sources of the widget test program of tests/app/dates.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  english_dates_test.cpp
  zone_screens_test.cpp
)
