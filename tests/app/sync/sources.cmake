# Sources of the test program of tests/app/sync.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  policy_test.cpp
  provider_test.cpp
  push_test.cpp
  requests_test.cpp
  run_loop_test.cpp
  sync_engine_fixture.h
)
