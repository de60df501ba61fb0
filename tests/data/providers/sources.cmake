# Sources of the test program of tests/data/providers.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  bootstrap_test.cpp
  business_selection_test.cpp
  live_lists_test.cpp
  provider_test_support.h
)
