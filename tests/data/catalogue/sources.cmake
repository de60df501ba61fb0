# Sources of the data test program of tests/data/catalogue.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  catalog_rules_test.cpp
  catalogue_model_test.cpp
  local_asset_paths_test.cpp
  product_list_test.cpp
  products_categories_test.cpp
  stock_adjustments_test.cpp
)
