# The Windows programs' VERSIONINFO resources, written from their resource
# modules' version records by tools/version-rc, which is built with the host's
# compiler inside the Windows build.
include(ExternalProject)
ExternalProject_Add(corvane_version_rc_tool
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/version-rc
  BINARY_DIR ${CMAKE_BINARY_DIR}/version-rc-host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/version-rc-host/version-rc)
set(CORVANE_VERSION_RC_TOOL ${CMAKE_BINARY_DIR}/version-rc-host/version-rc)

# corvane_version_resource(TARGET): adds TARGET's VERSIONINFO (TARGET is
# dialgate or readyscan) to its sources.
function(corvane_version_resource target)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  add_custom_command(OUTPUT ${rc}
    COMMAND ${CORVANE_VERSION_RC_TOOL} ${target} ${rc}
    DEPENDS corvane_version_rc_tool ${CORVANE_VERSION_RC_TOOL}
    COMMENT "Writing the version record of ${target} as a VERSIONINFO resource")
  target_sources(${target} PRIVATE ${rc})
endfunction()
