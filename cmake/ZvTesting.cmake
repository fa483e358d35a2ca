# zv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [FIXTURES <ctest fixtures...>] [ENV <VAR=value...>]
#             [LABELS <label>] [THREAD_TESTS <gtest filter>] [X_DISPLAY | HOST_MOUNTS])
# A GoogleTest program whose cases CTest lists one by one. The environment is set through `cmake -E env`
# around the program, so it holds for listing the cases and for running them. Every run of the program (each
# case is one) gets a TMPDIR and an XDG_CONFIG_HOME of its own under <build>/test-tmp/<name>/, removed when
# the run succeeds (cmake/run_in_own_folders.sh); tests make their files under
# std::filesystem::temp_directory_path(), never under a fixed name in /tmp. Every program links zv_testing
# (testing/wait_until.h).
# The label "threads" marks tests that start threads: the ThreadSanitizer build (scripts/build.sh tsan) builds
# and runs those. LABELS threads marks every case of the program; THREAD_TESTS marks only the cases its gtest
# filter matches ("Suite.*:Other.Case").
# X_DISPLAY marks a program that shows windows on the run's X display: CTest runs such programs one at a time
# (a RESOURCE_LOCK), so that under `ctest -j` none moves, covers or takes the focus of another's windows.
# HOST_MOUNTS marks a program that mounts volumes on the host or compares the host's mount table with another
# tool's: CTest runs those one at a time, so that a mount of one never appears in another's comparison. A
# program marked with both runs alone.
# Every test runs with ZV_CHECK_UI_THREAD=1: a skin control in a window touched off the UI thread ends it.
function(zv_add_test name)
    cmake_parse_arguments(ARG "X_DISPLAY;HOST_MOUNTS" "THREAD_TESTS" "SOURCES;LIBS;FIXTURES;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zv_testing GTest::gmock GTest::gtest_main)
    # A test program's own sources build for a quick compile; the code under test keeps the build's
    # optimisation.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR
            "${CMAKE_COMMAND};-E;env;ZV_BUILD_DIR=${CMAKE_BINARY_DIR};ZV_CHECK_UI_THREAD=1;${ARG_ENV};/bin/sh;${CMAKE_SOURCE_DIR}/cmake/run_in_own_folders.sh;${CMAKE_BINARY_DIR}/test-tmp/${name}")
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
    if(ARG_X_DISPLAY AND ARG_HOST_MOUNTS)
        # Both locks would be one list value, which the discovered tests' properties cannot carry: such a
        # program runs alone.
        list(APPEND props RUN_SERIAL TRUE)
    elseif(ARG_X_DISPLAY)
        list(APPEND props RESOURCE_LOCK x_display)
    elseif(ARG_HOST_MOUNTS)
        list(APPEND props RESOURCE_LOCK host_mounts)
    endif()
    list(LENGTH ARG_LABELS count)
    if(count GREATER 1 OR (ARG_LABELS AND ARG_THREAD_TESTS))
        message(FATAL_ERROR "zv_add_test(${name}): one label at most")
    endif()
    if("threads" IN_LIST ARG_LABELS OR ARG_THREAD_TESTS)
        set_property(GLOBAL APPEND PROPERTY ZV_THREAD_TEST_TARGETS ${name})
    endif()
    if(ARG_THREAD_TESTS)
        # Two listings of the one program: the cases the filter matches carry the label, the others do not.
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_THREAD_TESTS}"
                             PROPERTIES ${props} LABELS threads)
        set(filter "-${ARG_THREAD_TESTS}")
    else()
        set(filter "*")
        if(ARG_LABELS)
            list(APPEND props LABELS ${ARG_LABELS})
        endif()
    endif()
    if(props)
        set(props PROPERTIES ${props})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" ${props})
endfunction()

# The target that builds every test program with tests labelled "threads", for the ThreadSanitizer build.
function(zv_add_thread_tests_target)
    get_property(targets GLOBAL PROPERTY ZV_THREAD_TEST_TARGETS)
    add_custom_target(thread_tests DEPENDS ${targets})
endfunction()
