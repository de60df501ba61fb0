# Sources of app/features/categories.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/mappers/category_mapper.cpp
  data/mappers/category_mapper.h
  data/repositories/category_repository_impl.cpp
  data/repositories/category_repository_impl.h
  domain/category_order.cpp
  domain/category_order.h
  domain/entities/category_entity.h
  domain/repositories/category_repository.h
  providers/categories_stream_provider.cpp
  providers/categories_stream_provider.h
  providers/category_repository_provider.cpp
  providers/category_repository_provider.h
)
tallymar_app_sources(
  presentation/categories_list_screen.cpp
  presentation/categories_list_screen.h
  presentation/category_icon_picker.cpp
  presentation/category_icon_picker.h
  presentation/new_category_dialog.cpp
  presentation/new_category_dialog.h
)
