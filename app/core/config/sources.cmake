# Sources of app/core/config.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  app_config.cpp
  app_config.h
  printer_settings.cpp
  printer_settings.h
  user_preferences.cpp
  user_preferences.h
)
