# Sources of app/features/payments.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/mappers/payment_method_mapper.cpp
  data/mappers/payment_method_mapper.h
  data/repositories/payment_method_repository_impl.cpp
  data/repositories/payment_method_repository_impl.h
  domain/entities/payment_method_entity.h
  domain/payment_method_name.cpp
  domain/payment_method_name.h
  domain/repositories/payment_method_repository.h
  providers/payment_method_repository_provider.cpp
  providers/payment_method_repository_provider.h
  providers/payment_methods_stream_provider.cpp
  providers/payment_methods_stream_provider.h
)
tallymar_app_sources(
  presentation/payment_method_name_dialog.cpp
  presentation/payment_method_name_dialog.h
  presentation/payment_methods_screen.cpp
  presentation/payment_methods_screen.h
)
