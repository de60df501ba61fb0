# Sources of app/features/tables.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/repositories/restaurant_table_repository_impl.cpp
  data/repositories/restaurant_table_repository_impl.h
  domain/entities/restaurant_table_entity.h
  domain/repositories/restaurant_table_repository.h
  providers/restaurant_table_repository_provider.cpp
  providers/restaurant_table_repository_provider.h
  providers/restaurant_tables_stream_provider.cpp
  providers/restaurant_tables_stream_provider.h
)
tallymar_app_sources(
  presentation/restaurant_tables_screen.cpp
  presentation/restaurant_tables_screen.h
)
