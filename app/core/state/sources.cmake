# Sources of app/core/state.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  async_value.h
  body_provider.h
  future_provider.h
  listen_into.h
  notifier_provider.h
  provider.h
  provider_container.cpp
  provider_container.h
  provider_family.h
  stream.h
  stream_provider.h
  stream_transform.h
)
