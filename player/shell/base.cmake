# zvshell_base: language texts, logging, the shared helpers, the child-process registry and the periodic
# worker thread. Free of any window system: everything above it uses it.
find_package(glog REQUIRED)
find_package(Threads REQUIRED)

add_library(zvshell_base STATIC
    ${CMAKE_CURRENT_LIST_DIR}/child_processes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code_page_string.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gps_correction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_time.cpp
    ${CMAKE_CURRENT_LIST_DIR}/string_split.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_convert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zv_thread.cpp)
target_include_directories(zvshell_base PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zvshell_base PUBLIC glog::glog Threads::Threads PRIVATE zv_calendar zv_debug zv_utf8)

# The language texts are kept in UTF-8 and written into the program folder as UTF-16LE with a byte-order mark.
set(ZV_LANGUAGE_FILE ${ZV_PROGRAM_DIR}/Language/SvrLanguage.ini)
add_custom_command(OUTPUT ${ZV_LANGUAGE_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZV_PROGRAM_DIR}/Language
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_LIST_DIR}/language/SvrLanguage.ini -DOUT=${ZV_LANGUAGE_FILE}
            -P ${CMAKE_CURRENT_LIST_DIR}/language/to_utf16le.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/language/SvrLanguage.ini ${CMAKE_CURRENT_LIST_DIR}/language/to_utf16le.cmake
    COMMENT "Writing the language texts as UTF-16LE")
add_custom_target(zvshell_language ALL DEPENDS ${ZV_LANGUAGE_FILE})

zv_add_test(zvshell_base_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tests/child_processes_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/code_page_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/helpers_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/language_log_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/zv_thread_test.cpp
    LIBS zvshell_base)
add_dependencies(zvshell_base_tests zvshell_language)
