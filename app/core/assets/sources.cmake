# Sources of app/core/assets.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  business_logo_storage.cpp
  business_logo_storage.h
  product_image_pixmap.cpp
  product_image_pixmap.h
  product_image_storage.cpp
  product_image_storage.h
)
