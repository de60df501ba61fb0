# Sources of app/core/lifecycle.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  app_lifecycle_observer.cpp
  app_lifecycle_observer.h
)
