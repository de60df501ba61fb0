# Sources of app/features/expenses.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/mappers/expense_mapper.cpp
  data/mappers/expense_mapper.h
  data/repositories/expense_repository_impl.cpp
  data/repositories/expense_repository_impl.h
  domain/entities/expense_entity.h
  domain/expense_list_filter.cpp
  domain/expense_list_filter.h
  domain/repositories/expense_repository.h
  providers/expense_repository_provider.cpp
  providers/expense_repository_provider.h
  providers/expenses_stream_provider.cpp
  providers/expenses_stream_provider.h
)
tallymar_app_sources(
  presentation/add_edit_expense_dialog.cpp
  presentation/add_edit_expense_dialog.h
  presentation/expense_category_localization.cpp
  presentation/expense_category_localization.h
  presentation/expenses_list_screen.cpp
  presentation/expenses_list_screen.h
)
