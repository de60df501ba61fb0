# Sources of the widget test program of tests/app/shared.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_error_panel_test.cpp
  app_icon_test.cpp
  app_label_test.cpp
  app_snack_bar_test.cpp
  back_arrow_test.cpp
  barcode_feedback_sounds_test.cpp
  centred_tab_bar_test.cpp
  dialog_actions_test.cpp
  fake_timers.h
  layout_breakpoints_test.cpp
  layout_start_text_test.cpp
  lazy_row_list_test.cpp
  on_screen_keyboard_test.cpp
  period_filter_model_test.cpp
  pill_chip_test.cpp
  product_image_tile_test.cpp
  product_image_views_test.cpp
  pushed_page_test.cpp
  scrolling_wheel_guard_test.cpp
  share_position_origin_test.cpp
  ui_support_test.cpp
)
