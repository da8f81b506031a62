# The Debian package's version: the project's version with the release it is
# built on, as Debian names builds for one release (1.2+deb12, 1.2+deb13).
# A package's dependencies are the libraries of the machine that built it,
# so each release gets its own file, and dpkg orders them: an upgrade from
# Debian 12 to 13 moves 1.2+deb12 to 1.2+deb13, and any later version sorts
# above both. Built elsewhere (a release without VERSION_ID, such as
# testing, or another distribution) the package carries the plain version.
set(CORVANE_PACKAGE_VERSION ${PROJECT_VERSION})
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_id REGEX "^ID=")
  file(STRINGS /etc/os-release os_version_id REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
  string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version_id "${os_version_id}")
  if(os_id STREQUAL "debian" AND os_version_id MATCHES "^[0-9]+$")
    set(CORVANE_PACKAGE_VERSION ${PROJECT_VERSION}+deb${os_version_id})
  endif()
endif()
