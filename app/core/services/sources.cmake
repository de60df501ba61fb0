# Sources of app/core/services.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  file_chooser.cpp
  file_chooser.h
  share_service.cpp
  share_service.h
  system_dialog_scope.cpp
  system_dialog_scope.h
)
