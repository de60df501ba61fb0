# Sources of the widget test program of tests/app/auth.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  pin_login_model_test.cpp
  pin_login_test.cpp
  session_gate_test.cpp
  shell_test.cpp
  signin_fixture.h
)
