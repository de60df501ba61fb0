# Sources of app/core/providers.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  anonymous_usage_service.cpp
  anonymous_usage_service.h
  app_bootstrap_provider.cpp
  app_bootstrap_provider.h
  app_config_provider.cpp
  app_config_provider.h
  app_reload_token_provider.cpp
  app_reload_token_provider.h
  clock_provider.cpp
  clock_provider.h
  database_provider.cpp
  database_provider.h
  preferences_providers.cpp
  preferences_providers.h
  preferences_store_provider.cpp
  preferences_store_provider.h
  printer_settings_provider.cpp
  printer_settings_provider.h
  selected_business_provider.cpp
  selected_business_provider.h
  user_data_generation_provider.cpp
  user_data_generation_provider.h
  window_manager_provider.cpp
  window_manager_provider.h
)
