# Warnings for our own targets only; third-party headers come in as system headers.
function(orvelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Our targets share the precompiled header of orvelle_platform (same flags everywhere).
function(orvelle_target target)
  orvelle_warnings(${target})
  target_link_libraries(${target} PUBLIC orvelle_deps)
  if(NOT target STREQUAL "orvelle_platform")
    target_precompile_headers(${target} REUSE_FROM orvelle_platform)
  endif()
  orvelle_refresh_autogen(${target})
endfunction()

# A globbed source list that changes (a pulled branch brings new headers) leaves
# AUTOMOC's generated files of the target stale in an existing build folder, and
# the link then misses the new classes' meta-objects. Start the target's moc
# output afresh whenever its list of files differs from the last configure.
function(orvelle_refresh_autogen target)
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  string(SHA1 digest "${sources}")
  if(DEFINED ORVELLE_SOURCES_${target} AND NOT ORVELLE_SOURCES_${target} STREQUAL digest)
    file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen)
  endif()
  set(ORVELLE_SOURCES_${target} ${digest} CACHE INTERNAL "")
endfunction()
