# Sources of the data test program of tests/data/migrations.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  fixture_files.h
  schema_upgrade_test.cpp
  shop_file_layout_test.cpp
  upgrade_copy_test.cpp
)
