# The widget tests' shared fixtures.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  barcode_pictures.cpp
  barcode_pictures.h
  closed_sync_server.cpp
  closed_sync_server.h
  cut_texts.cpp
  cut_texts.h
  fake_share_service.h
  key_bursts.h
  label_side.h
  layouts_settled.h
  notice_waits.h
  path_lines.h
  picture_files.h
  poppler.h
  receipt_sheet_rows.h
  shown_theme.h
  tab_chain.h
  widget_pixels.cpp
  widget_pixels.h
)
