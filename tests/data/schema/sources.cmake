# Sources of the test program of tests/data/schema.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  change_set_test.cpp
  constraints_test.cpp
  integrity_test.cpp
  local_date_times_test.cpp
  row_reader_test.cpp
  row_record_test.cpp
  schema_test_db.h
  table_statement_test.cpp
)
