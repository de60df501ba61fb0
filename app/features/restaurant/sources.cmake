# Sources of app/features/restaurant.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_data_sources(
  data/kitchen_repository_impl.cpp
  data/kitchen_repository_impl.h
  data/open_orders_repository_impl.cpp
  data/open_orders_repository_impl.h
  domain/kitchen_order_item.h
  domain/kitchen_repository.h
  domain/open_order_summary.h
  domain/open_orders_repository.h
  providers/kitchen_providers.cpp
  providers/kitchen_providers.h
  providers/open_orders_providers.cpp
  providers/open_orders_providers.h
)
tallymar_app_sources(
  presentation/add_order_items_screen.cpp
  presentation/add_order_items_screen.h
  presentation/open_orders_screen.cpp
  presentation/open_orders_screen.h
  presentation/order_items_selection.cpp
  presentation/order_items_selection.h
  presentation/order_menu_item_delegate.cpp
  presentation/order_menu_item_delegate.h
)
