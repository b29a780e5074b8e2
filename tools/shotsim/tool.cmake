# shotsim reads the table point maps from the generated game directory, and
# the simulation tests run it.
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS shotsim)
function(shotsim_add_test_dependency)
  if(TARGET test_sim)
    add_dependencies(test_sim shotsim)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL shotsim_add_test_dependency)
