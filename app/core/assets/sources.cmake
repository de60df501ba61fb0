# Sources of app/core/assets.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_sync_sources(
  asset_file_io.cpp
  asset_file_io.h
  business_logo_storage.cpp
  business_logo_storage.h
  image_codec.cpp
  image_codec.h
  jpeg_frame.cpp
  jpeg_frame.h
  logo_image_guard.cpp
  logo_image_guard.h
  prepared_receipt_logos.cpp
  prepared_receipt_logos.h
  product_image_pixmap.cpp
  product_image_pixmap.h
  product_image_storage.cpp
  product_image_storage.h
)
