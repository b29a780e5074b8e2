# The foundation tests run ogfmt on sample files and on every ".og" file of
# the generated data, so they build after both.
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS test_foundation)
function(ogfmt_add_test_dependency)
  if(TARGET test_foundation)
    add_dependencies(test_foundation ogfmt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ogfmt_add_test_dependency)
