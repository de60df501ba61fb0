# Sources of the data test program of tests/data/exports.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  csv_format_test.cpp
  import_fixture.h
  peer_text_guard_test.cpp
  product_csv_test.cpp
  product_import_test.cpp
  round_trip_test.cpp
)
