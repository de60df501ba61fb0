# Sources of the test program of tests/data/l10n_es_fr_pt.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  catalogue_fixture.h
  plain_texts_test.cpp
  plural_forms_test.cpp
  templates_test.cpp
)
