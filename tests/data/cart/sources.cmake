# Sources of the test program of tests/data/cart.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  cart_test.cpp
  checkout_rules_test.cpp
)
