# Sources of the test program of tests/data/staff.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  staff_repository_test.cpp
)
