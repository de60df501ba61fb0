# Sources of the data test program of tests/data/sync.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  changed_columns_test.cpp
  pending_rows_test.cpp
  sync_fixture.h
  sync_marks_test.cpp
  sync_state_test.cpp
  wipe_test.cpp
)
