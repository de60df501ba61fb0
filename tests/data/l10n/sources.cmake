# Sources of the test program of tests/data/l10n.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_localizations_scope_test.cpp
  app_localizations_test.cpp
  catalogue_completeness_test.cpp
  text_engine_test.cpp
)
