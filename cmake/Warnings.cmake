# The project's warning set, as a target each of our targets links privately,
# so it applies to our code and to nothing we build of others'.
# CORVANE_WERROR (on in CI) turns every warning into an error.
option(CORVANE_WERROR "Treat the project's warnings as errors" OFF)
add_library(corvane_warnings INTERFACE)
# Unused parameters are the rule, not a slip: the Win32 and framework
# signatures are fixed and most implementations need only some of them.
target_compile_options(corvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter
                       $<$<BOOL:${CORVANE_WERROR}>:-Werror>)

# Links the warning set into every compiled target defined in `dir` and the
# folders below it (the tests and benchmarks, which are many small targets).
function(corvane_warnings_for_tree dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      target_link_libraries(${target} PRIVATE corvane_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvane_warnings_for_tree(${subdir})
  endforeach()
endfunction()
