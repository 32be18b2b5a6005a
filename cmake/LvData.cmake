# The files the program reads beside its executable (libs/Blocklist.htm,
# libs/StartPage-Template.html): copied next to the built executable whenever
# they change, and installed into libs/ beside the installed one.
#
# Include this file anywhere after project(); the rules are added at the end
# of the top-level directory, once the lanternview target exists.

function(lv_add_data_files)
  if(NOT TARGET lanternview)
    return()
  endif()
  file(GLOB data_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/libs/*")
  get_target_property(exe_dir lanternview RUNTIME_OUTPUT_DIRECTORY)
  if(NOT exe_dir)
    get_target_property(exe_dir lanternview BINARY_DIR)
  endif()
  set(copies)
  foreach(file IN LISTS data_files)
    get_filename_component(name "${file}" NAME)
    set(copy "${exe_dir}/libs/${name}")
    add_custom_command(OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${exe_dir}/libs"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${copy}"
      DEPENDS "${file}"
      COMMENT "Copying libs/${name} beside lanternview"
      VERBATIM)
    list(APPEND copies "${copy}")
  endforeach()
  add_custom_target(lv_data ALL DEPENDS ${copies})
  add_dependencies(lanternview lv_data)
  install(FILES ${data_files} DESTINATION libs)
endfunction()

get_property(lv_data_deferred GLOBAL PROPERTY LV_DATA_RULES_DEFERRED)
if(NOT lv_data_deferred)
  set_property(GLOBAL PROPERTY LV_DATA_RULES_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL lv_add_data_files)
endif()
