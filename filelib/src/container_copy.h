#pragma once
// Copying a time range of a container into a stream, and whole files.

#include <cstdint>
#include <cstdio>

namespace zv::krd {

// Writes a new container into `out` holding the records of the source container from the key frame
// at or before start_second (from its first type-5 frame) up to the key frame at or before
// end_second (to the end when that lies after the container). `cancel(argument)` is asked before
// each record; a non-zero answer ends the copy. 0, or -1 when the source cannot be opened.
int custommp4_send_by_time(const char* path, uint32_t open_offset, uint32_t start_second, uint32_t end_second,
                           FILE* out, int (*cancel)(void*), void* argument);
// Copies a file in blocks: 1 done, 0 when the source cannot be opened or the target made.
int custommp4_copy_file(const char* from, const char* to);

}  // namespace zv::krd
