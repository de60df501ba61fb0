# Sources of the test program of tests/app/frame.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  bootstrap_test.cpp
  frame_fixture.h
  root_view_test.cpp
)
