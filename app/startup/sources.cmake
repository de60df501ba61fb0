# Sources of app/startup.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  bootstrap.cpp
  bootstrap.h
  provider_scope.cpp
  provider_scope.h
  startup_failure_page.cpp
  startup_failure_page.h
  sync_bootstrap.cpp
  sync_bootstrap.h
  sync_service_hooks.cpp
  sync_service_hooks.h
  tallymar_app.cpp
  tallymar_app.h
)
