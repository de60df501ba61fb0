# Sources of the test program of tests/data/preferences.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  fullscreen_and_usage_test.cpp
  preferences_fixture.h
  user_preferences_test.cpp
)
