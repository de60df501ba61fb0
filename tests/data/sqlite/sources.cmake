# Sources of the test program of tests/data/sqlite.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_exception_test.cpp
  sqlite_binding_test.cpp
  statement_cache_test.cpp
)
