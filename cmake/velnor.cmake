# velnor_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [WIDGETS] [LABELS <labels...>]
#                 [ARGS <arguments...>] [ON_DEMAND] [EACH_CASE] [SANITIZER_OPTIONS <options>])
# ARGS go to every run of the test program (Qt takes its own, e.g. -platform <name>).
# SANITIZER_OPTIONS: AddressSanitizer options (name=value, several joined by
# ":") added to this program's ASAN_OPTIONS in a sanitizer build, after the
# shared ones so that they win; for a finding inside a system library that no
# suppression can name (say why at the call).
# Builds a GoogleTest executable and registers its cases with ctest. Tests run on
# the offscreen platform with a private settings file and temporary folders, so
# they never touch the user's own data.
function(velnor_add_test)
  cmake_parse_arguments(T "ON_DEMAND;EACH_CASE" "NAME;TIMEOUT;SANITIZER_OPTIONS" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  velnor_unity_build(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} velnor_test_main GTest::gtest GTest::gmock)
  # The screen tests (those linking the application) look into the Qt modules
  # that the application loads on demand (PDF, charts, video), so they link
  # them; ON_DEMAND leaves them out, for a test of what the application loads
  # by itself.
  set(app_test OFF)
  if("app_core" IN_LIST T_LIBS OR "velnor_app_testing" IN_LIST T_LIBS)
    set(app_test ON)
  endif()
  if(app_test AND NOT T_ON_DEMAND)
    target_link_libraries(${T_NAME} PRIVATE velnor_on_demand_qt)
  endif()
  # The screen tests share one compiled header, made with their definitions
  # (see tests/support).
  if(TARGET velnor_test_pch AND app_test)
    target_precompile_headers(${T_NAME} REUSE_FROM velnor_test_pch)
    velnor_pch_launcher(${T_NAME})
  endif()
  # A sanitizer build runs every test program but those it leaves out (built
  # only on request, never registered).
  if(VELNOR_SANITIZE AND T_NAME IN_LIST VELNOR_SANITIZE_SKIP)
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Property values reach the generated test file split at every ";": each
  # property gets one value (the shared main picks the offscreen platform), and
  # LABELS only when given, so that no value is taken for a property name.
  set(labels)
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  # path_list_append joins with ":", the separator of ASAN_OPTIONS.
  set(sanitizer_env)
  if(VELNOR_SANITIZE AND T_SANITIZER_OPTIONS)
    set(sanitizer_env ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:${T_SANITIZER_OPTIONS}")
  endif()
  # VELNOR_TEST_RUNS=program: one ctest test per program, its cases in one
  # process, as a developer runs it by hand (no listing of the cases at build
  # time either). EACH_CASE keeps a program's cases apart all the same.
  if(VELNOR_TEST_RUNS STREQUAL "program" AND NOT T_EACH_CASE)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES
      TIMEOUT ${VELNOR_TEST_PROGRAM_TIMEOUT} ${labels} ${sanitizer_env} ENVIRONMENT "VELNOR_TEST=1")
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    EXTRA_ARGS ${T_ARGS}
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ${labels}
      ${sanitizer_env}
      ENVIRONMENT "VELNOR_TEST=1")
endfunction()

# velnor_test_paths(<target> <NAME> <path> [<NAME> <path>...]): defines each
# NAME in the target's sources as the path relative to the test programs' folder
# (velnor::test::besideProgram makes it whole again). A path may be a generator
# expression such as $<TARGET_FILE:helper>. Full paths of the clone on the
# command line would keep the compiler cache from serving another clone.
function(velnor_test_paths target)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    target_compile_definitions(${target} PRIVATE
      ${name}="$<PATH:RELATIVE_PATH,${path},${VELNOR_BIN_DIR}>")
  endwhile()
endfunction()

# velnor_precompile_headers(<target> [HEADERS...]): compiles
# cmake/precompiled_qt.h (and the further HEADERS) once for the target and
# includes it first in each of its sources; VELNOR_PCH=OFF turns it off.
function(velnor_precompile_headers target)
  if(VELNOR_PCH)
    target_precompile_headers(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/precompiled_qt.h> ${ARGN})
    velnor_pch_launcher(${target})
  endif()
endfunction()

# ccache caches the sources of a target with a precompiled header, and the
# compiled header itself, only with this sloppiness; it then hands a new build
# folder the same compiled header back, so its sources still hit the cache.
function(velnor_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# velnor_unity_build(<target>): with VELNOR_UNITY, compiles the target's sources
# VELNOR_UNITY_BATCH at a time, each batch one translation unit. A source that
# cannot share one with others sets SKIP_UNITY_BUILD_INCLUSION.
function(velnor_unity_build target)
  if(VELNOR_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELNOR_UNITY_BATCH})
    # GCC warns when a type with linkage (a coroutine's frame among them)
    # holds one of an anonymous namespace declared outside the main file, and
    # in a batch every source is outside it.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()
