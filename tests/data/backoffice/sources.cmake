# Sources of the test program of tests/data/backoffice.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  customers_expenses_test.cpp
  dashboard_test.cpp
  payment_methods_test.cpp
  restaurant_tables_test.cpp
  tie_order_test.cpp
)
