# Sources of the widget test program of tests/app/dashboard.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  business_reports_model_test.cpp
  business_reports_screen_test.cpp
  dashboard_fixture.h
  dashboard_presenter_test.cpp
  dashboard_screen_test.cpp
  screenshots_test.cpp
)
