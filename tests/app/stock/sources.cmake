# Sources of the widget test program of tests/app/stock.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  screenshots_test.cpp
  stock_adjustment_form_test.cpp
  stock_adjustment_screen_test.cpp
  stock_exports_test.cpp
  stock_fixture.h
  stock_history_screens_test.cpp
)
