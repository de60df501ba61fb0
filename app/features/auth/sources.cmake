# Sources of app/features/auth.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  domain/auth_session_notifier.cpp
  domain/auth_session_notifier.h
  providers/auth_session_provider.cpp
  providers/auth_session_provider.h
  providers/staff_session_providers.cpp
  providers/staff_session_providers.h
)
tallymar_app_sources(
  presentation/pin_brand_panel.h
  presentation/pin_dots_accessible.cpp
  presentation/pin_dots_accessible.h
  presentation/pin_dots_row.h
  presentation/pin_keypad_button.h
  presentation/pin_login_model.cpp
  presentation/pin_login_model.h
  presentation/pin_login_screen.cpp
  presentation/pin_login_screen.h
  presentation/pin_staff_tile.h
)
