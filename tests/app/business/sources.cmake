# Sources of the widget test program of tests/app/business.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  add_business_screen_test.cpp
  business_logo_storage_test.cpp
  business_screen_fixture.h
  business_settings_presenter_test.cpp
  business_settings_screen_test.cpp
  screenshots_test.cpp
)
