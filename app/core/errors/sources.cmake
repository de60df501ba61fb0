# Sources of app/core/errors.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  app_exception.cpp
  app_exception.h
  database_file_errors.cpp
  database_file_errors.h
  insufficient_stock_exception.cpp
  insufficient_stock_exception.h
  sqlite_exception.cpp
  sqlite_exception.h
  unsupported_operation_error.cpp
  unsupported_operation_error.h
)
