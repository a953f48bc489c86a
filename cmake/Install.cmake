# What `cmake --install` puts where. On Linux the GNU layout (GNUInstallDirs) with what
# desktops and Debian look for: the program, its backend modules, a launcher, icons, a manual
# page and the documents. On Windows the flat folder that the zip holds.
include(GNUInstallDirs)

# Folders made by the install are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(VELUMO_PLATFORM STREQUAL "linux")
  # The backend modules have a folder of their own in the library directory. The executable
  # finds it from its own folder (forms/platform/linux/BackendModule.cpp), so the path it is
  # given is relative to the executables' directory, and holds for any install prefix.
  set(module_dir ${CMAKE_INSTALL_LIBDIR}/velumo)
  file(RELATIVE_PATH VELUMO_MODULE_DIR_FROM_BINDIR
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/velumo)
  target_compile_definitions(forms_linux_backends
    PRIVATE "VELUMO_MODULE_DIR_FROM_BINDIR=\"${VELUMO_MODULE_DIR_FROM_BINDIR}\"")

  install(TARGETS velumo velumo-idle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Loaded, never run: not executable, as Debian has shared objects.
  install(TARGETS forms_x11 forms_wayland
    LIBRARY DESTINATION ${module_dir} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  install(FILES packaging/linux/velumo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size IN ITEMS 16 24 32 48 64 128 256)
    install(FILES res/icons/velumo-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velumo.png)
  endforeach()
  install(FILES res/icons/velumo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The manual page names the modules' folder, as the package installs it in /usr. In roff a
  # path's hyphens are "\-", which show as the path's "-", where a plain "-" may show as another.
  string(REPLACE "-" [[\-]] VELUMO_MAN_MODULE_DIR "/usr/${module_dir}")
  string(REPLACE "-" [[\-]] VELUMO_MAN_MODULE_DIR_FROM_BINDIR "${VELUMO_MODULE_DIR_FROM_BINDIR}")

  # The manual page and the changelog carry the version, and go compressed, as Debian has them
  # (gzip -n: no name or time in the file, so a rebuild gives the same bytes).
  find_program(GZIP gzip REQUIRED)
  set(generated ${CMAKE_BINARY_DIR}/packaging)
  set(compressed)
  foreach(file IN ITEMS velumo.1 velumo-idle.1 changelog)
    configure_file(packaging/linux/${file}.in ${generated}/${file} @ONLY)
    add_custom_command(
      OUTPUT ${generated}/${file}.gz
      COMMAND ${GZIP} -9nkf ${generated}/${file}
      DEPENDS ${generated}/${file}
      VERBATIM)
    list(APPEND compressed ${generated}/${file}.gz)
  endforeach()
  add_custom_target(velumo_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${generated}/velumo.1.gz ${generated}/velumo-idle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # velumo-idle as a session service, for those who turn it on (systemctl --user enable).
  configure_file(packaging/linux/velumo-idle.service.in ${generated}/velumo-idle.service @ONLY)
  install(FILES ${generated}/velumo-idle.service DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/user)

  # Named after the package, lower case, where GNUInstallDirs would take the project's name.
  install(FILES README.md LICENSE packaging/linux/copyright ${generated}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velumo)
endif()

if(VELUMO_PLATFORM STREQUAL "win32")
  install(TARGETS Velumo VelumoScreensaver RUNTIME DESTINATION .)
  install(FILES packaging/windows/INSTALL.txt DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
endif()
