/*
 * Defines a list macro that produces no code until an including file passes it a macro X taking
 * two arguments, which is then expanded once per entry in the order written. The first argument is
 * a bare word, so X can turn it into an identifier; the second is a string literal. The file name
 * cannot be worked out from the code name: inventory is drawn from "inventory_2". The whole list
 * is one logical line held together by trailing backslashes, so a line comment inside it would
 * swallow the entries after it, and the last entry carries no backslash because it ends the macro.
 */
#pragma once

// Every icon the app draws: its name in code, then the file of the rounded Material set it
// is drawn from. The build reads this table too and copies exactly these files into
// data/assets/icons/round/, failing when one is missing, so an icon is added here and
// nowhere else. One entry per line, in the form below.
#define TALLYMAR_APP_ICONS(X)                          \
    X(accountBalance, "account_balance")               \
    X(accountBalanceWallet, "account_balance_wallet")  \
    X(accountCircle, "account_circle")                 \
    X(add, "add")                                      \
    X(addBox, "add_box")                               \
    X(addBusiness, "add_business")                     \
    X(addCircle, "add_circle")                         \
    X(adminPanelSettings, "admin_panel_settings")      \
    X(arrowBack, "arrow_back")                         \
    X(arrowForward, "arrow_forward")                   \
    X(backspace, "backspace")                          \
    X(bakeryDining, "bakery_dining")                   \
    X(barChart, "bar_chart")                           \
    X(block, "block")                                  \
    X(brokenImage, "broken_image")                     \
    X(cake, "cake")                                    \
    X(calendarMonth, "calendar_month")                 \
    X(callSplit, "call_split")                         \
    X(category, "category")                            \
    X(check, "check")                                  \
    X(checkCircle, "check_circle")                     \
    X(checklist, "checklist")                          \
    X(chevronRight, "chevron_right")                   \
    X(close, "close")                                  \
    X(cloudQueue, "cloud_queue")                       \
    X(coffee, "coffee")                                \
    X(contactPhone, "contact_phone")                   \
    X(creditCard, "credit_card")                       \
    X(creditScore, "credit_score")                     \
    X(dashboard, "dashboard")                          \
    X(deleteForever, "delete_forever")                 \
    X(deleteOutline, "delete_outline")                 \
    X(deleteSweep, "delete_sweep")                     \
    X(description, "description")                      \
    X(devices, "devices")                              \
    X(dinnerDining, "dinner_dining")                   \
    X(download, "download")                            \
    X(edit, "edit")                                    \
    X(errorOutline, "error_outline")                   \
    X(expandMore, "expand_more")                       \
    X(fastfood, "fastfood")                            \
    X(feedback, "feedback")                            \
    X(filterAltOff, "filter_alt_off")                  \
    X(filterList, "filter_list")                       \
    X(folder, "folder")                                \
    X(freeBreakfast, "free_breakfast")                 \
<<<<<<< HEAD
    X(gridView, "grid_view")                           \
=======
    X(group, "group")                                  \
>>>>>>> main
    X(groupOff, "group_off")                           \
    X(history, "history")                              \
    X(icecream, "icecream")                            \
    X(image, "image")                                  \
    X(info, "info")                                    \
    X(insights, "insights")                            \
    X(inventory, "inventory_2")                        \
    X(key, "key")                                      \
    X(keyboard, "keyboard")                            \
    X(keyboardHide, "keyboard_hide")                   \
<<<<<<< HEAD
    X(kitchen, "kitchen")                              \
=======
    X(label, "label")                                  \
>>>>>>> main
    X(layers, "layers")                                \
    X(link, "link")                                    \
    X(localBar, "local_bar")                           \
    X(locationOn, "location_on")                       \
    X(lock, "lock")                                    \
    X(lockReset, "lock_reset")                         \
    X(logout, "logout")                                \
    X(lunchDining, "lunch_dining")                     \
    X(manageAccounts, "manage_accounts")               \
    X(miscellaneousServices, "miscellaneous_services") \
    X(moreHoriz, "more_horiz")                         \
    X(moreVert, "more_vert")                           \
<<<<<<< HEAD
    X(newReleases, "new_releases")                     \
    X(notificationsActive, "notifications_active")     \
=======
    X(northEast, "north_east")                         \
>>>>>>> main
    X(password, "password")                            \
    X(payment, "payment")                              \
    X(payments, "payments")                            \
    X(people, "people")                                \
    X(person, "person")                                \
    X(personAdd, "person_add")                         \
    X(phone, "phone")                                  \
    X(photoCamera, "photo_camera")                     \
    X(photoLibrary, "photo_library")                   \
    X(pictureAsPdf, "picture_as_pdf")                  \
    X(pointOfSale, "point_of_sale")                    \
    X(policy, "policy")                                \
    X(print, "print")                                  \
    X(qrCodeScanner, "qr_code_scanner")                \
    X(ramenDining, "ramen_dining")                     \
    X(receipt, "receipt")                              \
    X(receiptLong, "receipt_long")                     \
    X(refresh, "refresh")                              \
    X(remove, "remove")                                \
    X(removeCircle, "remove_circle")                   \
    X(requestQuote, "request_quote")                   \
    X(restaurant, "restaurant")                        \
    X(savings, "savings")                              \
    X(schedule, "schedule")                            \
    X(search, "search")                                \
    X(searchOff, "search_off")                         \
    X(setMeal, "set_meal")                             \
    X(share, "share")                                  \
    X(shield, "shield")                                \
    X(shoppingBag, "shopping_bag")                     \
    X(shoppingCart, "shopping_cart")                   \
    X(smartphone, "smartphone")                        \
    X(soupKitchen, "soup_kitchen")                     \
    X(southEast, "south_east")                         \
    X(spaceBar, "space_bar")                           \
    X(store, "store")                                  \
    X(storefront, "storefront")                        \
    X(supervisorAccount, "supervisor_account")         \
    X(swapVert, "swap_vert")                           \
    X(tableChart, "table_chart")                       \
    X(tableRestaurant, "table_restaurant")             \
    X(touchApp, "touch_app")                           \
    X(trendingDown, "trending_down")                   \
    X(trendingUp, "trending_up")                       \
    X(tune, "tune")                                    \
    X(upload, "upload")                                \
    X(visibility, "visibility")                        \
    X(visibilityOff, "visibility_off")                 \
    X(warning, "warning")                              \
    X(wavingHand, "waving_hand")                       \
    X(wifiOff, "wifi_off")
