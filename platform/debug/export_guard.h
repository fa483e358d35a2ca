#pragma once
// The barrier around each exported call of the libraries' flat interfaces:
//   - a call whose object is missing (a null slot, handle or context) or of the wrong kind (a read handle
//     where a write handle is wanted) gives the export's failure value without running the work;
//   - an exception leaving the work is logged as "<export> Exception" on the module's component and gives
//     the failure value too, so that no exception crosses a library's interface.
// Call it with __func__ as the name:
//     return zv::GuardExport(kLog, __func__, IsRead(h), 0, [&] { return ReadSomething(h); });

#include <type_traits>

#include "platform/debug/log.h"

namespace zv {

template <class Work>
std::invoke_result_t<Work&> GuardExport(const char* component, const char* name, bool valid,
                                        std::invoke_result_t<Work&> failure, Work&& work) {
    if (!valid) return failure;
    try {
        return work();
    } catch (...) {
        zv::log::Error(component, "%s Exception", name);
        return failure;
    }
}

// The same for an export that returns nothing.
template <class Work>
void GuardExport(const char* component, const char* name, bool valid, Work&& work) {
    if (!valid) return;
    try {
        work();
    } catch (...) {
        zv::log::Error(component, "%s Exception", name);
    }
}

}  // namespace zv
