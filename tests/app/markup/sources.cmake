# Sources of the test program of tests/app/markup.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  markup_sweep_test.cpp
)
