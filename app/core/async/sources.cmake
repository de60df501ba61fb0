# Sources of app/core/async.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  future_of.h
  run_aside.h
  task.h
)
