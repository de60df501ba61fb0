# Sources of the data test program of tests/data/database.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  damaged_file_test.cpp
  database_lifetime_test.cpp
  database_provider_test.cpp
  database_test_support.h
  device_numbering_test.cpp
  job_lanes_test.cpp
  schema_creation_test.cpp
  secondary_indexes_test.cpp
  sync_known_row_test.cpp
  typed_writes_test.cpp
  watched_query_test.cpp
)
