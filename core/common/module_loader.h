#pragma once
// Parts that need heavy libraries (drawing through Qt, the PostgreSQL and ODBC database
// clients, HTTP through libcurl) are modules loaded the first time they are used, so a program
// that needs none of them starts without those libraries. A module is looked for only in the
// program's module folder (../lib/vellumark beside the program's folder, in the build tree as
// once installed), never in the current folder or a search path. Once loaded it stays loaded
// until the program ends: what it made may outlive any caller.
#include <filesystem>
#include <string>

#include "core/common/result.h"

namespace vellumark::common {

// Where the module file `fileName` ("vellumark-http.so") is looked for.
std::filesystem::path modulePath(const std::string& fileName);

// The address of `entryName` in the module `fileName`, loading it first when needed. A module
// that is missing, cannot be loaded or lacks the entry gives kUnavailable with a message
// naming the file and the loader's reason.
Result<void*> moduleEntry(const std::string& fileName, const char* entryName);

// The entry as the function type `Entry` its module's header declares.
template <typename Entry>
Result<Entry*> moduleFunction(const std::string& fileName, const char* entryName) {
    Result<void*> entry = moduleEntry(fileName, entryName);
    if (!entry) return entry.error();
    return reinterpret_cast<Entry*>(*entry);
}

}  // namespace vellumark::common
