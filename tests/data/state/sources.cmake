# Sources of the test program of tests/data/state.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  provider_container_test.cpp
)
