# Sources of the test program of tests/data/l10n_ar_de.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  plural_forms_test.cpp
  templates_test.cpp
  text_case.h
  text_habits_test.cpp
)
