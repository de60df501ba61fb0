# Sources of app/core/services.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  barcode_image_decoder.cpp
  barcode_image_decoder.h
  camera_frame_source.h
  file_chooser.cpp
  file_chooser.h
  frame_barcode_reader.cpp
  frame_barcode_reader.h
  qt_camera_frame_source.cpp
  qt_camera_frame_source.h
  share_service.cpp
  share_service.h
  system_dialog_scope.cpp
  system_dialog_scope.h
)
