# zvshell_windows: the program's skinned window bases and the message box.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(zvshell_windows STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dui_child_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dui_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dui_tool_window_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_dialog.cpp)
target_include_directories(zvshell_windows PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zvshell_windows PUBLIC zv_skin zvshell_base)
add_dependencies(zvshell_windows zv_runtime zvshell_language)

zv_add_test(zvshell_windows_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/windows_test.cpp
    LIBS zvshell_windows Qt6::Widgets
    ENV QT_QPA_PLATFORM=offscreen)

# Needs the X server the test runner provides (no offscreen platform here).
zv_add_test(zvshell_windows_screenshot_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/message_box_screenshot_test.cpp
    LIBS zvshell_windows Qt6::Widgets
    ENV QT_QPA_PLATFORM=xcb)

foreach(test zvshell_windows_tests zvshell_windows_screenshot_tests)
    target_compile_definitions(${test} PRIVATE
        ZV_SHELL_TEST_SKINS=L"${CMAKE_CURRENT_LIST_DIR}/tests/skins"
        ZV_PROGRAM_SKINS=L"${CMAKE_SOURCE_DIR}/runtime/SKin")
endforeach()
