# Sources of the widget test program of tests/app/sales_history.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  card_dates_test.cpp
  sale_detail_actions_test.cpp
  sale_detail_layout_test.cpp
  sale_detail_presenter_test.cpp
  sales_history_fixture.h
  sales_history_presenter_test.cpp
  sales_history_view_test.cpp
  sales_list_test.cpp
  screenshots_test.cpp
)
