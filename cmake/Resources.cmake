# velumo_embed(<target> <file> <symbol>): compiles the bytes of <file> into <target> as
# resources::<symbol>, so the program reads no file at run time.
function(velumo_embed target file symbol)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol} -P "${PROJECT_SOURCE_DIR}/cmake/Embed.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/Embed.cmake"
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE "${output}")
endfunction()

# velumo_windows_resources(<target> <original file name>): gives a Windows executable its
# icon, manifest and version resource, the version being the project's. The resource script is
# made for each executable, since it names the file it belongs to.
function(velumo_windows_resources target original_name)
  set(VELUMO_ORIGINAL_NAME ${original_name})
  get_filename_component(VELUMO_INTERNAL_NAME ${original_name} NAME_WE)
  set(VELUMO_RES_DIR ${PROJECT_SOURCE_DIR}/res)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(VELUMO_MANIFEST ${out}/Velumo.manifest)
  configure_file(${VELUMO_RES_DIR}/Velumo.manifest.in ${VELUMO_MANIFEST} @ONLY)
  configure_file(${VELUMO_RES_DIR}/Velumo.rc.in ${out}/Velumo.rc @ONLY)
  # windres reports no dependencies, so the files the script pulls in are named here.
  set_source_files_properties(${out}/Velumo.rc PROPERTIES
    OBJECT_DEPENDS "${VELUMO_RES_DIR}/Velumo.ico;${VELUMO_MANIFEST}")
  target_sources(${target} PRIVATE ${out}/Velumo.rc)
endfunction()
