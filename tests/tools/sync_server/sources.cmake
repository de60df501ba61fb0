# Sources of the test program of tests/tools/sync_server.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  app_rows_test.cpp
  asset_test.cpp
  device_report_test.cpp
  export_recover_test.cpp
  fault_test.cpp
  policy_claim_test.cpp
  pull_test.cpp
  push_test.cpp
  routing_test.cpp
  socket_test.cpp
  sync_server_fixture.h
)
