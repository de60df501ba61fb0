# Sources of app/desktop.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  asset_paths.cpp
  asset_paths.h
  desktop_window_manager.cpp
  desktop_window_manager.h
  system_color_scheme.cpp
  system_color_scheme.h
  text_asset_store.cpp
  text_asset_store.h
  url_launcher.cpp
  url_launcher.h
)
