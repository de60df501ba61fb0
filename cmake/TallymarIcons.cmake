# The app's icons come from the rounded Material set, which scripts/install-deps unpacks into
# third_party_cache/. Exactly the icons named in app/shared/app_icon_table.h are copied into
# data/assets/icons/round/; a missing package or icon stops the configure step.

set(TALLYMAR_ICON_PACKAGE_VERSION 0.14.15)
set(TALLYMAR_ICON_PACKAGE_DIR
    "${PROJECT_SOURCE_DIR}/third_party_cache/material-design-icons-svg-${TALLYMAR_ICON_PACKAGE_VERSION}"
    CACHE PATH "The unpacked @material-design-icons/svg package")

set(icon_table ${PROJECT_SOURCE_DIR}/app/shared/app_icon_table.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${icon_table})
file(READ ${icon_table} icon_table_text)
string(REGEX MATCHALL "X\\([A-Za-z0-9]+, \"[a-z0-9_/]+\"\\)" icon_entries "${icon_table_text}")
if(NOT icon_entries)
  message(FATAL_ERROR "No icons found in ${icon_table}")
endif()

set(icon_source_dir ${TALLYMAR_ICON_PACKAGE_DIR}/round)
if(NOT EXISTS ${icon_source_dir}/search.svg)
  message(FATAL_ERROR
    "The Material icon package @material-design-icons/svg@${TALLYMAR_ICON_PACKAGE_VERSION} "
    "is not unpacked in ${TALLYMAR_ICON_PACKAGE_DIR}. Run scripts/install-deps.")
endif()

set(icon_names)
foreach(entry IN LISTS icon_entries)
  string(REGEX REPLACE "^X\\([A-Za-z0-9]+, \"([a-z0-9_/]+)\"\\)$" "\\1" name "${entry}")
  list(APPEND icon_names ${name})
endforeach()

file(REMOVE_RECURSE ${TALLYMAR_DATA_DIR}/assets/icons)
set(missing_icons)
foreach(name IN LISTS icon_names)
  # A plain name is of the rounded set; "<set>/<name>" names another set of the package.
  if(name MATCHES "/")
    set(relative ${name})
  else()
    set(relative round/${name})
  endif()
  set(svg ${TALLYMAR_ICON_PACKAGE_DIR}/${relative}.svg)
  if(NOT EXISTS ${svg})
    list(APPEND missing_icons ${name})
    continue()
  endif()
  configure_file(${svg} ${TALLYMAR_DATA_DIR}/assets/icons/${relative}.svg COPYONLY)
endforeach()
if(missing_icons)
  list(JOIN missing_icons ", " missing_list)
  message(FATAL_ERROR
    "The icons ${missing_list} named in ${icon_table} are not in ${icon_source_dir}.")
endif()
