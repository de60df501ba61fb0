# Sources of the test program of tests/data/clock.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  clock_test.cpp
)
