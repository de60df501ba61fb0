# Sources of the data test program of tests/data/async.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  task_test.cpp
)
