# Writes the UTF-8 text file IN as UTF-16LE with a byte-order mark into OUT.
# Usage: cmake -DIN=<source> -DOUT=<target> -P to_utf16le.cmake
string(ASCII 239 187 191 utf8_bom)
file(READ "${IN}" text)
file(WRITE "${OUT}.utf8" "${utf8_bom}${text}")
execute_process(COMMAND iconv -f UTF-8 -t UTF-16LE
    INPUT_FILE "${OUT}.utf8" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
file(REMOVE "${OUT}.utf8")
if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "Could not convert ${IN} to UTF-16LE")
endif()
