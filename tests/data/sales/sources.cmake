# Sources of the data test program of tests/data/sales.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  open_orders_test.cpp
  sale_completion_service_test.cpp
  sale_completion_test.cpp
  sale_item_group_test.cpp
  sale_modes_test.cpp
  sale_numbering_test.cpp
  sale_queries_test.cpp
  sale_refund_balance_test.cpp
  sales_fixture.h
  sales_repository_test.cpp
)
