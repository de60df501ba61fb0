# Sources of the widget test program of tests/app/register.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  card_pictures_test.cpp
  cart_and_checkout_test.cpp
  language_and_direction_test.cpp
  plain_text_test.cpp
  register_catalogue_updates_test.cpp
  register_fixture.h
  register_keys_test.cpp
  register_screen_test.cpp
  sale_road_test.cpp
  screenshots_test.cpp
)
