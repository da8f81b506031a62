# gzip_file(SOURCE file OUTPUT file.gz)
# Compresses a file at build time as Debian compresses manual pages and
# documentation: gzip -9n, without the name and time stamp, so the same
# sources always give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(gzip_file)
  cmake_parse_arguments(GZ "" "SOURCE;OUTPUT" "" ${ARGN})
  get_filename_component(source "${GZ_SOURCE}" ABSOLUTE)
  get_filename_component(folder "${GZ_OUTPUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${GZ_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" "${GZIP_PROGRAM}" "${source}" "${GZ_OUTPUT}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()
