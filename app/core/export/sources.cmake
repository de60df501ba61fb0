# Sources of app/core/export.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  code128.cpp
  code128.h
  exports.h
  pdf_export_document.cpp
  pdf_export_document.h
  pdf_export_layout.cpp
  pdf_export_layout.h
  pdf_layout.cpp
  pdf_layout.h
)
