# Sources of app/diagnostics.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  error_hooks.cpp
  error_hooks.h
  stack_trace.cpp
  stack_trace.h
)
