# Sources of app/core/analytics.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  usage_heartbeat.cpp
  usage_heartbeat.h
)
