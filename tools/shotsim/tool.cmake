# shotsim reads the table point maps from the generated game directory.
set_property(GLOBAL APPEND PROPERTY DATAKIT_DATA_USERS shotsim)
