# Sources of app/ui/theme.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  app_color_scheme.cpp
  app_color_scheme.h
  app_dialog_frame.cpp
  app_dialog_frame.h
  app_style.cpp
  app_style.h
  app_style_roles.cpp
  app_style_roles.h
  app_style_sheet.cpp
  app_style_sheet.h
  app_text_theme.cpp
  app_text_theme.h
  app_theme.cpp
  app_theme.h
  app_theme_provider.cpp
  app_theme_provider.h
  apply_app_theme.cpp
  apply_app_theme.h
  text_field_start.cpp
  text_field_start.h
)
