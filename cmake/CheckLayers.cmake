# Run as: cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P CheckLayers.cmake
# Fails when a file of a folder library includes a header of a folder on a
# higher floor (or of another folder on its own floor): calls go downward
# only, and a lower floor reaches up only through an interface of its own
# that the upper floor fills in at start-up.
set(floor_foundation 0)
set(floor_platform 1)
set(floor_sim 2)
set(floor_devices 2)
set(floor_graphics 2)
set(floor_announcer 3)
set(floor_operator 3)
set(floor_records 3)
set(floor_net 3)
set(floor_game 4)
set(folders foundation platform sim devices graphics announcer operator records net game)

set(errors "")
foreach(folder ${folders})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      if(NOT DEFINED floor_${target} OR target STREQUAL folder)
        continue()
      endif()
      if(floor_${target} GREATER_EQUAL floor_${folder})
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        string(APPEND errors "  ${rel}: ${line} (${folder} may not use ${target})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Upward or sideways includes between the folder libraries:\n${errors}"
                      "A lower folder reaches a higher one only through an interface that the higher one installs (docs/ARCHITECTURE.md).")
endif()
file(WRITE ${STAMP} "layers ok\n")
