# Copies each folder of DIRS (';'-separated, relative to SRC) into DST when it exists.
foreach(dir ${DIRS})
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  endif()
endforeach()
