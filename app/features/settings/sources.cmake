# Sources of app/features/settings.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/device_wipe_preferences.cpp
  data/device_wipe_preferences.h
)
tallymar_app_sources(
  presentation/app_settings_screen.cpp
  presentation/app_settings_screen.h
  presentation/delete_account_screen.cpp
  presentation/delete_account_screen.h
  presentation/printer_choice_sheet.cpp
  presentation/printer_choice_sheet.h
  presentation/printer_settings_screen.cpp
  presentation/printer_settings_screen.h
  presentation/privacy_policy_screen.cpp
  presentation/privacy_policy_screen.h
  presentation/support_feedback_dialog.cpp
  presentation/support_feedback_dialog.h
  presentation/template_picker.cpp
  presentation/template_picker.h
)
