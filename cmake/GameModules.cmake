# Helpers shared by the folder libraries, the executables, the tools and the tests.

set(GAME_LIBRARIES "")

# A static library made of every .cpp under FOLDER, sub-folders included.
function(game_add_folder_library NAME FOLDER)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/${FOLDER}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main_entry\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${NAME} STATIC ${srcs})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  set(GAME_LIBRARIES ${GAME_LIBRARIES} ${NAME} PARENT_SCOPE)
endfunction()

# Links every folder library into TARGET. The folders call each other in both
# directions (the spine calls every subsystem, every subsystem reports through
# the foundation), so they are linked as one group.
function(game_link_all TARGET)
  set(libs "")
  foreach(l ${GAME_LIBRARIES})
    list(APPEND libs $<TARGET_FILE:${l}>)
    add_dependencies(${TARGET} ${l})
  endforeach()
  target_link_libraries(${TARGET} PRIVATE -Wl,--start-group ${libs} -Wl,--end-group ${GAME_EXTERNAL_LIBS})
endfunction()
