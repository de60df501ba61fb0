# Sources of the widget test program of tests/app/theme.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_theme_test.cpp
  button_text_test.cpp
  combo_popup_test.cpp
  dialog_frame_test.cpp
  menu_style_test.cpp
  text_field_start_test.cpp
)
