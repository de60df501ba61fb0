# Sources of the widget test program of tests/app/sweep.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  known_faults.cpp
  known_faults.h
  layout_checks.cpp
  layout_checks.h
  layout_checks_test.cpp
  live_switch_sweep_test.cpp
  painted_cards.cpp
  painted_cards.h
  screen_sweep_test.cpp
  sweep_app_overrides.h
)
