# Sources of app/core/diagnostics.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  crash_logger.cpp
  crash_logger.h
)
