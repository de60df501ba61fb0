# Sources of the widget test program of tests/app/restaurant.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  add_items_cards.h
  add_items_keys_test.cpp
  kitchen_display_test.cpp
  open_orders_test.cpp
  restaurant_fixture.h
  restaurant_road_test.cpp
  restaurant_rules_test.cpp
)
