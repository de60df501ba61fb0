# Sources of the test program of tests/data/money.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  money_minor_units_test.cpp
)
