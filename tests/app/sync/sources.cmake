# Sources of the widget test program of tests/app/sync.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  sync_bootstrap_test.cpp
  usage_heartbeat_test.cpp
)
