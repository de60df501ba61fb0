# Sources of the test program of tests/data/codes.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  sync_codes_test.cpp
)
