# The foundation tests run ogfmt on sample files (and on every ".og" file of
# the generated data that the full build has written), so they build after it.
function(ogfmt_add_test_dependency)
  if(TARGET test_foundation)
    add_dependencies(test_foundation ogfmt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ogfmt_add_test_dependency)
