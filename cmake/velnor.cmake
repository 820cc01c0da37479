# velnor_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [WIDGETS] [LABELS <labels...>]
#                 [ARGS <arguments...>])
# ARGS go to every run of the test program (Qt takes its own, e.g. -platform <name>).
# Builds a GoogleTest executable and registers its cases with ctest. Tests run on
# the offscreen platform with a private settings file and temporary folders, so
# they never touch the user's own data.
function(velnor_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} velnor_test_main GTest::gtest GTest::gmock)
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
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    EXTRA_ARGS ${T_ARGS}
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ${labels}
      ENVIRONMENT "VELNOR_TEST=1")
endfunction()
