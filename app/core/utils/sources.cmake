# Sources of app/core/utils.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  cents_rounding.cpp
  cents_rounding.h
  checked_int64.h
  clock.cpp
  clock.h
  english_dates.cpp
  english_dates.h
  id_generator.cpp
  id_generator.h
  local_asset_paths.cpp
  local_asset_paths.h
  local_day.cpp
  local_day.h
  money_format.cpp
  money_format.h
  money_minor_units.cpp
  money_minor_units.h
  pin_hash.cpp
  pin_hash.h
  sale_id_display.cpp
  sale_id_display.h
  sync_codes.cpp
  sync_codes.h
  when_finished.h
)
