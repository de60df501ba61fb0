# Sources of the test program of tests/data/storage.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  preferences_store_test.cpp
)
