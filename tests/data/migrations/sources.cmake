# Sources of the data test program of tests/data/migrations.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  schema_upgrade_test.cpp
  upgrade_copy_test.cpp
)
