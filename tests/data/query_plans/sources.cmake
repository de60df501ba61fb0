# Sources of the test program of tests/data/query_plans.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  query_plan_test.cpp
  statement_recorder.h
)
