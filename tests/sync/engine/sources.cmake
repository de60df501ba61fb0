# Sources of the sync test program of tests/sync/engine.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  answer_limits_test.cpp
  asset_encoder_test.cpp
  asset_transfer_test.cpp
  concurrent_edits_test.cpp
  import_test.cpp
  join_bounds_test.cpp
  json_reader_test.cpp
  large_export_test.cpp
  order_test.cpp
  policy_test.cpp
  profile_refresh_test.cpp
  provider_test.cpp
  pull_echo_test.cpp
  pull_test.cpp
  pulled_stock_moves_test.cpp
  push_test.cpp
  realtime_test.cpp
  requests_test.cpp
  run_loop_test.cpp
  sync_engine_fixture.h
  two_device_fixture.h
)
