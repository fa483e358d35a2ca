# zv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [FIXTURES <ctest fixtures...>] [ENV <VAR=value...>])
# A GoogleTest program whose cases CTest lists one by one. The environment is set through `cmake -E env`
# around the program, so it holds for listing the cases and for running them.
function(zv_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;ZV_BUILD_DIR=${CMAKE_BINARY_DIR};${ARG_ENV}")
    set(props "")
    if(ARG_FIXTURES)
        set(props PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
endfunction()
