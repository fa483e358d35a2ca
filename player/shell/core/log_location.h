#pragma once
// The location text of a log line of this file: "<file>[<line>]:<method>". Define ZV_LOG_FILE before use.

#define ZV_LOG_STRINGIFY(x) #x
#define ZV_LOG_LINE_TEXT(x) ZV_LOG_STRINGIFY(x)
#define ZV_WHERE(method) ZV_LOG_FILE "[" ZV_LOG_LINE_TEXT(__LINE__) "]:" method
