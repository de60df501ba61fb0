# Sources of the widget test program of tests/app/backoffice.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  backoffice_screen_fixture.h
  customers_screen_test.cpp
  dialog_keys_test.cpp
  expenses_screen_test.cpp
  payment_methods_screen_test.cpp
  screenshots_test.cpp
  staff_screens_test.cpp
)
