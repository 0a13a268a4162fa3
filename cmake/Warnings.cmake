# Warnings for our own targets only; third-party headers come in as system headers.
function(orvelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

set(ORVELLE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Settings of every target of ours. Targets share a precompiled header, which needs
# the same flags on all of them:
#   (default)  the client's layers and programs: the header of orvelle_platform;
#   TESTS      test programs: built at -O0 in the checked build (the test files' own
#              code is gtest macros and fixtures, whose optimisation costs more
#              compile time than the runs win back), sharing the header of
#              orvelle_test_support;
#   TOOLING    the sample service: test tooling, built without the sanitizers and
#              without a precompiled header (its few batches need none).
function(orvelle_target target)
  cmake_parse_arguments(arg "TOOLING;TESTS" "" "" ${ARGN})
  orvelle_warnings(${target})
  if(ORVELLE_SANITIZE AND NOT arg_TOOLING)
    target_compile_options(${target} PRIVATE ${ORVELLE_SANITIZE_FLAGS})
  endif()
  if(arg_TESTS)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  if(ORVELLE_UNITY)
    # A folder's files compile together in a few translation units: most of a
    # file's compile time is the shared headers and their templates, paid once
    # per batch instead of once per file.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVELLE_UNITY_BATCH})
    # A file of a batch is an included file to the compiler, which then warns of
    # every use of its own anonymous types in a template it instantiates.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${target} PUBLIC orvelle_deps)
  if(arg_TESTS AND target STREQUAL "orvelle_test_support")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
  elseif(arg_TESTS)
    target_precompile_headers(${target} REUSE_FROM orvelle_test_support)
  elseif(NOT arg_TOOLING AND NOT target STREQUAL "orvelle_platform")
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
