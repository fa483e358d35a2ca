#pragma once
// The location of a log line of the link: folder and file, the line in square brackets, a colon and
// Class::Method, e.g. "algolink/socket_comm.cpp[120]:CSocketComm::Run".

#define ZV_ALGOLINK_STRINGIFY_(x) #x
#define ZV_ALGOLINK_STRINGIFY(x) ZV_ALGOLINK_STRINGIFY_(x)
#define ZV_ALGOLINK_AT(method) "algolink/" __FILE_NAME__ "[" ZV_ALGOLINK_STRINGIFY(__LINE__) "]:" method
