# Sources of app/features/kitchen.
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_app_sources(
  presentation/kitchen_display_layout.cpp
  presentation/kitchen_display_layout.h
  presentation/kitchen_display_screen.cpp
  presentation/kitchen_display_screen.h
  presentation/kitchen_history_card.cpp
  presentation/kitchen_history_card.h
  presentation/kitchen_history_grid.cpp
  presentation/kitchen_history_grid.h
  presentation/kitchen_history_model.cpp
  presentation/kitchen_history_model.h
  presentation/kitchen_items_view.cpp
  presentation/kitchen_items_view.h
  presentation/kitchen_order_card.cpp
  presentation/kitchen_order_card.h
)
