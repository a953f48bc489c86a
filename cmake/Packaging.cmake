# The release packages, made by CPack from what `cmake --install` puts (cmake/Install.cmake):
# `cpack --preset linux` makes velumo_<version>_amd64.deb, `cpack --preset windows`
# Velumo-<version>-win64.zip, each in its build folder. The version is the project's.
if(VELUMO_PLATFORM STREQUAL "linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME velumo)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velumo maintainers <maintainers@velumo.test>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen desk clock and screen blanker")
  # The lines as Debian shows them, each under 80 characters.
  set(CPACK_PACKAGE_DESCRIPTION [[
Velumo covers the first monitor, and the second if there is one, with a
black window that stays on top, fades in and shows the time and the date in
large teal letters, which move to a new place every five minutes. Any key, a
mouse move of more than 20 pixels or a click ends it. Only one copy runs at a
time. It shows on Wayland or on X11.]])
  # The libraries the program and its modules link, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian ships binaries without their symbol tables. (The Windows programs are linked
  # stripped; stripping them again would only stamp them with a new time.)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
elseif(VELUMO_PLATFORM STREQUAL "win32")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Velumo-${PROJECT_VERSION}-win64)
  include(CPack)
endif()
