#include "core/store/store_session.h"

#include <string>

namespace vellumark::store {

common::Result<StoreSession> StoreSession::create(const std::filesystem::path& parent) {
    auto directory = common::PrivateDirectory::create(parent);
    if (!directory) return directory.error();
    return StoreSession(std::move(*directory));
}

common::Status StoreSession::ensureQueryFile(std::int64_t number) {
    if (queryFile_) return common::Ok{};
    auto path = workFilePath(number, ".555");
    if (!common::createFileExclusively(path)) {
        return common::makeError(common::ErrorCode::kIo, "Arquivo de Queries não pode ser aberto");
    }
    queryFile_ = path;
    return common::Ok{};
}

std::filesystem::path StoreSession::workFilePath(std::int64_t number, const char* extension) const {
    return directory_.path() / (std::to_string(number) + extension);
}

}  // namespace vellumark::store
