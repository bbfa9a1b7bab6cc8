# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The one way a test joins the build.
#
#   vr_add_test(NAME <executable> SOURCES <file>... [LIBS <library>...]
#               [DEFINITIONS <definition>...] [DEPENDS <target>...]
#               [TEST_PREFIX <prefix>] [DISCOVERY_TIMEOUT <s>] [DISCOVERY_MODE <mode>]
#               [TIMEOUT <s>] [ENVIRONMENT <variable=value>])
#     builds a GoogleTest program from the sources and registers each of its test cases, as
#     GoogleTest lists them, as a test of its own;
#
#   vr_add_test(NAME <test> COMMAND <program> [<argument>...]
#               [TIMEOUT <s>] [ENVIRONMENT <variable=value>...] [RESOURCE_LOCK <name>]
#               [PROCESSORS <n>] [PASS_REGULAR_EXPRESSION <expression>])
#     registers one test that runs the command (a script, a CMake script, a build of a target).
#
# Either way the test runs in the binary folder of the CMakeLists.txt that adds it, and the
# options given are its properties; what is not given is left to ctest's defaults and the preset.
include_guard(GLOBAL)

function(vr_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
    "NAME;TEST_PREFIX;DISCOVERY_TIMEOUT;DISCOVERY_MODE;TIMEOUT;RESOURCE_LOCK;PROCESSORS;PASS_REGULAR_EXPRESSION"
    "SOURCES;COMMAND;LIBS;DEFINITIONS;DEPENDS;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vr_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_NAME)
    message(FATAL_ERROR "vr_add_test: NAME is missing")
  endif()
  if(arg_SOURCES AND arg_COMMAND OR NOT arg_SOURCES AND NOT arg_COMMAND)
    message(FATAL_ERROR "vr_add_test(${arg_NAME}): give SOURCES or COMMAND, one of the two")
  endif()

  # The single-valued properties both kinds share.
  set(properties)
  foreach(property TIMEOUT RESOURCE_LOCK PROCESSORS PASS_REGULAR_EXPRESSION)
    if(DEFINED arg_${property})
      list(APPEND properties ${property} "${arg_${property}}")
    endif()
  endforeach()

  if(arg_COMMAND)
    # A command runs what the build has made; it has no sources, libraries or cases to list.
    foreach(option LIBS DEFINITIONS DEPENDS TEST_PREFIX DISCOVERY_TIMEOUT DISCOVERY_MODE)
      if(DEFINED arg_${option})
        message(FATAL_ERROR "vr_add_test(${arg_NAME}): ${option} goes with SOURCES")
      endif()
    endforeach()
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
    if(properties)
      set_tests_properties(${arg_NAME} PROPERTIES ${properties})
    endif()
    if(DEFINED arg_ENVIRONMENT)
      # Its own call, so that a list of variables stays one value.
      set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    return()
  endif()

  if(DEFINED arg_RESOURCE_LOCK OR DEFINED arg_PROCESSORS OR DEFINED arg_PASS_REGULAR_EXPRESSION)
    message(FATAL_ERROR "vr_add_test(${arg_NAME}): RESOURCE_LOCK, PROCESSORS and "
                        "PASS_REGULAR_EXPRESSION go with COMMAND")
  endif()
  list(LENGTH arg_ENVIRONMENT variables)
  if(variables GREATER 1)
    # gtest_discover_tests splits a property's value at each semicolon.
    message(FATAL_ERROR "vr_add_test(${arg_NAME}): one ENVIRONMENT variable with SOURCES")
  elseif(variables EQUAL 1)
    list(APPEND properties ENVIRONMENT ${arg_ENVIRONMENT})
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS})
  target_include_directories(${arg_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(arg_DEFINITIONS)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()
  set(discovery)
  foreach(option TEST_PREFIX DISCOVERY_TIMEOUT DISCOVERY_MODE)
    if(DEFINED arg_${option})
      list(APPEND discovery ${option} ${arg_${option}})
    endif()
  endforeach()
  if(properties)
    list(APPEND discovery PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${arg_NAME} ${discovery})
endfunction()
