# Sources of app/core/support.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  cloud_sync_account_api.cpp
  cloud_sync_account_api.h
  support_feedback_client.cpp
  support_feedback_client.h
)
