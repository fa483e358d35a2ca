# zv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [FIXTURES <ctest fixtures...>] [ENV <VAR=value...>]
#             [LABELS <label>] [X_DISPLAY])
# A GoogleTest program whose cases CTest lists one by one. The environment is set through `cmake -E env`
# around the program, so it holds for listing the cases and for running them. The label "threads" marks a
# program whose tests start threads: the ThreadSanitizer build (scripts/build.sh tsan) builds and runs those.
# X_DISPLAY marks a program that shows windows on the run's X display: CTest runs such programs one at a time
# (a RESOURCE_LOCK), so that under `ctest -j` none moves, covers or takes the focus of another's windows.
# Every test runs with ZV_CHECK_UI_THREAD=1: a skin control in a window touched off the UI thread ends it.
function(zv_add_test name)
    cmake_parse_arguments(ARG "X_DISPLAY" "" "SOURCES;LIBS;FIXTURES;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    # A test program's own sources build for a quick compile; the code under test keeps the build's
    # optimisation.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;ZV_BUILD_DIR=${CMAKE_BINARY_DIR};ZV_CHECK_UI_THREAD=1;${ARG_ENV}")
    set(props "")
    # The discovered tests take each property as one value, so several fixtures are gathered behind one: a
    # step that requires them all and sets up the program's own fixture.
    if(ARG_FIXTURES)
        list(LENGTH ARG_FIXTURES count)
        set(fixture ${ARG_FIXTURES})
        if(count GREATER 1)
            set(fixture ${name}_fixtures)
            add_test(NAME ${fixture} COMMAND ${CMAKE_COMMAND} -E true)
            set_tests_properties(${fixture} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}" FIXTURES_SETUP ${fixture})
        endif()
        list(APPEND props FIXTURES_REQUIRED ${fixture})
    endif()
    if(ARG_LABELS)
        list(LENGTH ARG_LABELS count)
        if(count GREATER 1)
            message(FATAL_ERROR "zv_add_test(${name}): one label at most")
        endif()
        list(APPEND props LABELS ${ARG_LABELS})
    endif()
    if(ARG_X_DISPLAY)
        list(APPEND props RESOURCE_LOCK x_display)
    endif()
    if("threads" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY ZV_THREAD_TEST_TARGETS ${name})
    endif()
    if(props)
        set(props PROPERTIES ${props})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# The target that builds every test program labelled "threads", for the ThreadSanitizer build.
function(zv_add_thread_tests_target)
    get_property(targets GLOBAL PROPERTY ZV_THREAD_TEST_TARGETS)
    add_custom_target(thread_tests DEPENDS ${targets})
endfunction()
