# velumo_wayland_protocols(<variable> <folder> <xml>…): each protocol's client header and C glue
# code, made by wayland-scanner into <folder> of the build tree; <variable> gets their paths,
# for the sources of the target that speaks them.
function(velumo_wayland_protocols variable folder)
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(scanner wayland-scanner wayland_scanner)
  if(NOT scanner)
    find_program(scanner wayland-scanner REQUIRED)
  endif()
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${folder}/${name}-client.h ${folder}/${name}.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${scanner} client-header ${xml} ${folder}/${name}-client.h
      COMMAND ${scanner} private-code ${xml} ${folder}/${name}.c
      DEPENDS ${xml}
      VERBATIM)
    list(APPEND sources ${folder}/${name}-client.h ${folder}/${name}.c)
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# The folder of the wayland-protocols package's descriptions.
function(velumo_wayland_protocols_dir variable)
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(dir wayland-protocols pkgdatadir)
  if(NOT dir)
    set(dir /usr/share/wayland-protocols)
  endif()
  set(${variable} ${dir} PARENT_SCOPE)
endfunction()
