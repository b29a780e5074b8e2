# The graphics tests take pictures of the test scene with sceneview, so it is
# built before them.
function(sceneview_add_test_dependency)
  if(TARGET test_graphics)
    add_dependencies(test_graphics sceneview)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sceneview_add_test_dependency)
