# Helpers shared by the folder libraries, the executables, the tools and the tests.
#
# The folders are floors, from the bottom:
#   foundation; platform; sim, devices, graphics; announcer, operator, records, net; game
# Each folder is one static library that links the libraries below it that it
# uses, so an upward call fails to link and an upward #include fails the
# layer check (cmake/CheckLayers.cmake) that every build runs.

# Folder -> library name (the game folder's library is game_flow: the
# executable is called game).
set(GAME_FOLDER_LIB_foundation foundation)
set(GAME_FOLDER_LIB_platform   platform)
set(GAME_FOLDER_LIB_sim        sim)
set(GAME_FOLDER_LIB_devices    devices)
set(GAME_FOLDER_LIB_graphics   graphics)
set(GAME_FOLDER_LIB_announcer  announcer)
set(GAME_FOLDER_LIB_operator   operator)
set(GAME_FOLDER_LIB_records    records)
set(GAME_FOLDER_LIB_net        net)
set(GAME_FOLDER_LIB_game       game_flow)

# A static library made of every .cpp under FOLDER, sub-folders included,
# linking the folder libraries LOWER (and through them what lies below).
function(game_add_folder_library NAME FOLDER)
  cmake_parse_arguments(ARG "" "" "LOWER;EXTERNAL" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/${FOLDER}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main_entry\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${NAME} STATIC ${srcs})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${NAME} PUBLIC ${ARG_LOWER} ${ARG_EXTERNAL})
endfunction()

# Links TARGET with the folder libraries whose headers its own sources
# include ("sim/..." -> sim), and EXTRA; each library brings what lies below
# it. A program thus links only the floors it uses.
function(game_link_used TARGET)
  get_target_property(srcs ${TARGET} SOURCES)
  set(libs "")
  foreach(src ${srcs})
    if(NOT IS_ABSOLUTE ${src})
      get_target_property(dir ${TARGET} SOURCE_DIR)
      set(src ${dir}/${src})
    endif()
    file(STRINGS ${src} lines REGEX "^#include \"[a-z_]+/")
    get_filename_component(src_dir ${src} DIRECTORY)
    file(GLOB local_headers ${src_dir}/*.h)
    foreach(h ${local_headers})
      file(STRINGS ${h} hlines REGEX "^#include \"[a-z_]+/")
      list(APPEND lines ${hlines})
    endforeach()
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      if(DEFINED GAME_FOLDER_LIB_${folder})
        list(APPEND libs ${GAME_FOLDER_LIB_${folder}})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(${TARGET} PRIVATE ${libs} ${ARGN})
endfunction()
