# Sources of app/core/export.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  csv/csv_cell.cpp
  csv/csv_cell.h
  csv/csv_document.cpp
  csv/csv_document.h
  csv/csv_reader.cpp
  csv/csv_reader.h
  csv/export_stamp.cpp
  csv/export_stamp.h
)
tallymar_app_sources(
  exports.h
  pdf_export_document.cpp
  pdf_export_document.h
  pdf_export_layout.cpp
  pdf_export_layout.h
)
