# Sources of app/shell.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  app_destination.h
  app_session_gate.cpp
  app_session_gate.h
  app_shell.cpp
  app_shell.h
  role_based_shell.cpp
  role_based_shell.h
  shell_screens.cpp
  shell_screens.h
  staff_account_menu_button.cpp
  staff_account_menu_button.h
)
