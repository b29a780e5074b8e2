# The data kit writes the game's default data tree into the game directory
# whenever the program (any generator in it) changes, so every build leaves
# a ready ${GAME_DIR}/data.
set(DATAKIT_STAMP ${CMAKE_BINARY_DIR}/datakit.stamp)
add_custom_command(
  OUTPUT ${DATAKIT_STAMP}
  COMMAND datakit ${GAME_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${DATAKIT_STAMP}
  DEPENDS datakit
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Writing the game data into ${GAME_DIR}/data"
  VERBATIM)
add_custom_target(datakit_data ALL DEPENDS ${DATAKIT_STAMP})

# Targets that read the generated data build it first; any CMake file may
# append to the global property DATAKIT_DATA_USERS. The test targets are made
# after the tools, so the dependencies are added at the end of the
# configuration.
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS test_sim)
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS test_devices)
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS test_graphics test_game)
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS test_datakit test_announcer)
function(datakit_add_data_users)
  get_property(users GLOBAL PROPERTY DATAKIT_DATA_USERS)
  foreach(t ${users})
    if(TARGET ${t})
      add_dependencies(${t} datakit_data)
    endif()
  endforeach()
  # The venue tests draw the scenes with the scene viewer.
  if(TARGET test_datakit AND TARGET sceneview)
    add_dependencies(test_datakit sceneview)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL datakit_add_data_users)
