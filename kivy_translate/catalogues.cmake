# Compiles every locale/<lang>/LC_MESSAGES/kivyapp.po into ${RVX_OUT_DIR}/locale/... with msgfmt,
# after rvx_resources has copied the source locale/ folder, so the freshly compiled files win.
find_program(RVX_MSGFMT msgfmt REQUIRED)
find_program(RVX_MSGMERGE msgmerge REQUIRED)
find_program(RVX_XGETTEXT xgettext REQUIRED)

file(GLOB RVX_CATALOGUE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*/LC_MESSAGES/kivyapp.po)
set(rvx_catalogue_commands)
foreach(po ${RVX_CATALOGUE_SOURCES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${po})
  string(REGEX REPLACE "\\.po$" ".mo" rel_mo ${rel})
  get_filename_component(out_dir ${RVX_OUT_DIR}/${rel_mo} DIRECTORY)
  list(APPEND rvx_catalogue_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${RVX_MSGFMT} -c -o ${RVX_OUT_DIR}/${rel_mo} ${po})
endforeach()
add_custom_target(rvx_catalogues ALL ${rvx_catalogue_commands}
  DEPENDS ${RVX_CATALOGUE_SOURCES}
  COMMENT "Compiling the message catalogues")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies rvx_catalogues rvx_resources)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies rytmovex rvx_catalogues)

# Refreshes the source catalogues from the sources: extraction and merge, then compile.
add_custom_target(update_catalogues
  COMMAND $<TARGET_FILE:kivy_translate> --mode get
  COMMAND $<TARGET_FILE:kivy_translate> --mode make
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS kivy_translate
  USES_TERMINAL
  COMMENT "Refreshing locale/ from the sources")
