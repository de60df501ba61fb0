# Sources of app/ui/receipt_templates.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  classic_receipt_template.cpp
  classic_receipt_template.h
  minimal_receipt_template.cpp
  minimal_receipt_template.h
  modern_receipt_template.cpp
  modern_receipt_template.h
  receipt_pdf_document.cpp
  receipt_pdf_document.h
  receipt_print_service.cpp
  receipt_print_service.h
)
