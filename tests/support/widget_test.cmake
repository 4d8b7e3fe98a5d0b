# Included by each widget test folder.
# What the widget tests share: a main that makes the application as the program does, and the offscreen
# screen they run on (1280 x 1024 at 96 dpi, no window frame).
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)
if(NOT TARGET orvane_widget_test_main)
  add_library(orvane_widget_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/widget_test_main.cpp)
  target_link_libraries(orvane_widget_test_main PUBLIC forms GTest::gtest Qt6::Test)
  orvane_warnings(orvane_widget_test_main)
endif()

set(ORVANE_OFFSCREEN_ENV "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/offscreen.json"
  CACHE INTERNAL "ctest ENVIRONMENT of the offscreen widget tests")

# orvane_widget_test(name sources... LIBS libs...): one gtest program on the offscreen screen.
function(orvane_widget_test name)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE orvane_widget_test_main ${arg_LIBS})
  orvane_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ORVANE_OFFSCREEN_ENV}" TIMEOUT 120)
endfunction()
