#pragma once
// Opening the files the library reads and writes: regular files only, and never waiting on the open.

#include <cstdio>

namespace zv::krd {

// fopen for the modes "rb", "rb+" and "wb", except that a path naming anything but a regular file (a pipe,
// a device, a folder) fails with errno EINVAL instead of blocking or opening it; null on failure.
FILE* OpenRegularFile(const char* path, const char* mode);

}  // namespace zv::krd
