# Sources of the widget test program of tests/app/catalogue.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  camera_scanning_test.cpp
  catalogue_fixture.h
  categories_test.cpp
  new_shop_road_test.cpp
  picture_formats_test.cpp
  product_form_model_test.cpp
  product_form_test.cpp
  products_list_test.cpp
  scanner_and_images_test.cpp
  screenshots_test.cpp
)
