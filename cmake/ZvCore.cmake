# zv_add_core_library(<name> <sources...>)
# A feature's window-free core: a static library that may link no toolkit, no skin or window layer, no X11
# and no SDL. The link-rule check (cmake/check_core_links.cmake) reads the names registered here.
function(zv_add_core_library name)
    add_library(${name} STATIC ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ZV_CORE_TARGETS ${name})
endfunction()

# Writes the registered core targets into the build folder and adds the CTest check of their link closure.
function(zv_add_core_link_check)
    get_property(cores GLOBAL PROPERTY ZV_CORE_TARGETS)
    file(WRITE ${CMAKE_BINARY_DIR}/core_targets.txt "${cores}")
    add_test(NAME core_link_rule
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/link-check
                -DCORES_FILE=${CMAKE_BINARY_DIR}/core_targets.txt
                -P ${CMAKE_SOURCE_DIR}/cmake/check_core_links.cmake)
    set_tests_properties(core_link_rule PROPERTIES TIMEOUT 300)
endfunction()
