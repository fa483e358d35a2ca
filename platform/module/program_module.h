#pragma once
// Parts of the program that bring many libraries of their own (the map back-ends) are modules beside the
// program, loaded when their feature is first used, so that every start does not pay for their libraries.
// A module, once loaded, stays until the process ends.

namespace zv::module {

// The entry named symbol of the module file (a name in the program's folder), loading the module on the
// first call; null, with a log line, when the module or the entry cannot be found. Any thread.
void* ProgramModuleEntry(const char* file, const char* symbol);

}  // namespace zv::module
