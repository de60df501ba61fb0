# Sources of the widget test program of tests/app/settings.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_settings_screen_test.cpp
  dashboard_entries_test.cpp
  delete_account_screen_test.cpp
  privacy_policy_test.cpp
  screenshots_test.cpp
  settings_fixture.h
  support_feedback_test.cpp
  theme_switch_test.cpp
  whole_app_test.cpp
)
