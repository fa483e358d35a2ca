# zv_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> [SEEDS <command...>] [OPTIONS <options...>])
# A libFuzzer target (ZV_FUZZ builds only). CTest runs it for 8 seconds on a corpus of its own in the build
# folder (fuzz-corpus/<name>), started from the seeds that SEEDS writes: the command gets the seed folder as
# its last argument and runs as the target's fixture set-up. OPTIONS are further libFuzzer options
# (-max_len=...). The libraries under test must be built with -fsanitize=fuzzer-no-link to steer the fuzzer.
# Like a test program, each run has a TMPDIR of its own under <build>/test-tmp/<name>/
# (cmake/run_in_own_folders.sh), where the target writes the files it hands the code under test.
function(zv_add_fuzz_target name)
    cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBS;SEEDS;OPTIONS" ${ARGN})
    add_executable(${name} ${FUZZ_SOURCES})
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)

    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    set(folders ${corpus})
    if(FUZZ_SEEDS)
        set(seeds ${CMAKE_BINARY_DIR}/fixtures/${name}-seeds)
        add_test(NAME ${name}_seeds COMMAND ${FUZZ_SEEDS} ${seeds})
        set_tests_properties(${name}_seeds PROPERTIES FIXTURES_SETUP ${name}_seeds)
        list(APPEND folders ${seeds})
    endif()
    add_test(NAME ${name}
        COMMAND /bin/sh ${CMAKE_SOURCE_DIR}/cmake/run_in_own_folders.sh ${CMAKE_BINARY_DIR}/test-tmp/${name}
            $<TARGET_FILE:${name}> -max_total_time=8 -rss_limit_mb=2048 ${FUZZ_OPTIONS} ${folders})
    if(FUZZ_SEEDS)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
    endif()
endfunction()
