# Sources of the test program of tests/app/sales_reports.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  report_screens_test.cpp
  sales_exports_test.cpp
  sales_report_fixture.h
)
