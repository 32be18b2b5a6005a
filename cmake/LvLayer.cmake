# One static library per layer, built from every source file in its folder
# (and the named sub-folders). Each layer's include root is src/, so includes
# name their layer:   #include "core/Parameters.h"
# A layer without sources yet is skipped, so later layers can start empty.
function(lv_add_layer target dir)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS;SUBDIRS" ${ARGN})
  set(patterns "${dir}/*.cpp" "${dir}/*.h")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns "${dir}/${sub}/*.cpp" "${dir}/${sub}/*.h")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    return()
  endif()
  # Layers below that have no sources yet are left out of the link.
  set(links)
  foreach(l IN LISTS ARG_LINKS)
    if(l MATCHES "^lv_" AND NOT TARGET ${l})
      continue()
    endif()
    list(APPEND links ${l})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${patterns})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${links} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()
