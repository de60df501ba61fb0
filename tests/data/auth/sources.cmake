# Sources of the test program of tests/data/auth.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  auth_session_test.cpp
  session_fixture.h
)
