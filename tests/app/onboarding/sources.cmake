# Sources of the widget test program of tests/app/onboarding.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  first_run_road_test.cpp
  join_recover_test.cpp
  onboarding_test.cpp
)
