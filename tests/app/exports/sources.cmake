# Sources of the test program of tests/app/exports.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  export_actions_test.cpp
  pdf_export_test.cpp
)
