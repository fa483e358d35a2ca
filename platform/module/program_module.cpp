/*
 * Builds a full path from the folder of the running executable, opens the library there with
 * dlopen and looks up one symbol in it.
 */
#include "platform/module/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/debug/log.h"

namespace zv::module {

namespace {

constexpr char kComponent[] = "module";

std::string ProgramFolder() {
    // The error_code form does not throw; when the link cannot be read, the current directory
    // stands in.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : program.parent_path().string();
}

}  // namespace

void* ProgramModuleEntry(const char* file, const char* symbol) {
    const std::string path = ProgramFolder() + "/" + file;
    // Opening a library that is already loaded gives the same handle again, so no table of modules
    // is kept here. RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        zv::log::Error(kComponent, "the module %s cannot be loaded: %s", path.c_str(), why ? why : "");
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry) zv::log::Error(kComponent, "the module %s has no entry %s", path.c_str(), symbol);
    return entry;  // the module stays loaded: what it made may outlive this call
}

}  // namespace zv::module
