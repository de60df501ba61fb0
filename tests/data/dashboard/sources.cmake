# Sources of the test program of tests/data/dashboard.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  dashboard_stats_test.cpp
  report_bundle_test.cpp
  report_chart_model_test.cpp
)
