# Shared build settings and helpers.

set(CORVANEL_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# corvanel_add_library(<name> SOURCES ... [DEPS ...])
# One static library per folder; the folder's parent of the repository root is the include root,
# so headers are included as "platform/text/Cp1252.h".
function(corvanel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CORVANEL_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# corvanel_add_test(<name> SOURCES ... [DEPS ...] [QT])
# A GoogleTest executable registered with CTest. QT marks a widget test: it runs offscreen.
function(corvanel_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CORVANEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test corvanel_test_support_gui)
  else()
    target_link_libraries(${name} PRIVATE corvanel_test_support)
  endif()
  target_compile_definitions(${name} PRIVATE
    CORVANEL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 600)
endfunction()
