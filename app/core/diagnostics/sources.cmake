# Sources of app/core/diagnostics.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  crash_logger.cpp
  crash_logger.h
  error_hooks.cpp
  error_hooks.h
  stack_trace.cpp
  stack_trace.h
  user_facing_error_text.cpp
  user_facing_error_text.h
)
