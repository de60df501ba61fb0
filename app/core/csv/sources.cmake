# Sources of app/core/csv.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  csv_cell.cpp
  csv_cell.h
  csv_document.cpp
  csv_document.h
  csv_reader.cpp
  csv_reader.h
  export_stamp.cpp
  export_stamp.h
)
