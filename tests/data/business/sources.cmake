# Sources of the data test program of tests/data/business.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  business_repository_test.cpp
  business_settings_form_test.cpp
  business_test_support.h
  discount_mode_test.cpp
  new_business_test.cpp
  startup_seed_test.cpp
)
