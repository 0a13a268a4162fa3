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
endfunction()
