# Sources of the test program of tests/data/diagnostics.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  crash_logger_test.cpp
)
