# Sources of the widget test program of tests/app/printing.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  escpos_writer_test.cpp
  pdf_receipt_test.cpp
  print_env_fixture.h
  print_orchestration_test.cpp
  printer_fakes.h
  printer_page_settings_test.cpp
  printer_settings_screen_test.cpp
  receipt_sheet_test.cpp
  saved_sale_receipt_store_test.cpp
  saved_sale_receipt_test.cpp
  transports_test.cpp
)
