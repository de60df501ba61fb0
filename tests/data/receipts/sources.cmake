# Sources of the test program of tests/data/receipts.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  money_format_test.cpp
  printer_settings_prefs_test.cpp
  printer_settings_test.cpp
  receipt_formatter_test.cpp
  sale_id_display_test.cpp
)
