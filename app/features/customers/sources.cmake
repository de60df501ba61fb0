# Sources of app/features/customers.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/mappers/customer_mapper.cpp
  data/mappers/customer_mapper.h
  data/repositories/customer_repository_impl.cpp
  data/repositories/customer_repository_impl.h
  domain/customer_display_name.cpp
  domain/customer_display_name.h
  domain/entities/customer_entity.h
  domain/repositories/customer_repository.h
  providers/customer_repository_provider.cpp
  providers/customer_repository_provider.h
  providers/customers_stream_provider.cpp
  providers/customers_stream_provider.h
)
tallymar_app_sources(
  presentation/customer_form_sheet.cpp
  presentation/customer_form_sheet.h
  presentation/customers_list_screen.cpp
  presentation/customers_list_screen.h
)
