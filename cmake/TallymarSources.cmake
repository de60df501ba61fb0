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
