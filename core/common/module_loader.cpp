#include "core/common/module_loader.h"

#include <dlfcn.h>

#include "core/common/paths.h"

namespace vellumark::common {

std::filesystem::path modulePath(const std::string& fileName) {
    return (programDirectory() / VELLUMARK_MODULE_FOLDER / fileName).lexically_normal();
}

Result<void*> moduleEntry(const std::string& fileName, const char* entryName) {
    const std::filesystem::path path = modulePath(fileName);
    auto failure = [&path](const std::string& what) {
        const char* reason = dlerror();
        return makeError(ErrorCode::kUnavailable, "Cannot " + what + " module " + path.string() +
                                                      ": " + (reason ? reason : "unknown error"));
    };
    // A path with a slash: the loader takes the file named and searches nowhere. Loaded again,
    // the same module is only counted once more.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return failure("load");
    void* entry = dlsym(module, entryName);
    if (entry == nullptr) return failure("use");
    return entry;
}

}  // namespace vellumark::common
