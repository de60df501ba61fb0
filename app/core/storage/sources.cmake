# Sources of app/core/storage.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  preferences_store.cpp
  preferences_store.h
)
