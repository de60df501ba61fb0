# Source lists come from the folder layout, so a new feature folder needs no build edit.

# tallymar_collect(<out-var> <dir> <glob>...) collects sources below <dir> matching the globs.
function(tallymar_collect out dir)
  set(found)
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE part CONFIGURE_DEPENDS ${dir}/${pattern})
    list(APPEND found ${part})
  endforeach()
  if(found)
    list(REMOVE_DUPLICATES found)
    list(SORT found)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# With Ninja, the moc step only re-runs when a file it already knew about changes, so a
# header added later (a new Q_OBJECT class) would never be moc'ed in an existing build tree.
# A stamp file holding the source list makes every change of the list re-run it.
function(tallymar_autogen_tracks_sources target)
  get_target_property(srcs ${target} SOURCES)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" listing "${srcs}")
  file(CONFIGURE OUTPUT ${stamp} CONTENT "${listing}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${stamp})
endfunction()
