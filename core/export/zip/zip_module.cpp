// Zip archives over libzip, as a module: only programs that write a document load libzip
// and the crypto library it brings.
#include <zip.h>

#include <memory>
#include <type_traits>

#include "core/export/zip_archive.h"

namespace vellumark::exporting {
namespace {

// Deleter for the archive handle: every early return from `write` discards the archive through
// zip_discard, so no partially written archive is closed to disk.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::optional<std::string> write(const std::filesystem::path& path,
                                 const std::vector<ZipEntry>& entries) {
    int errorCode = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode));
    if (!archive) {
        // zip_open reports failure as an int code. It is wrapped in a zip_error_t to get its text,
        // then released.
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return reason;
    }
    for (const ZipEntry& entry : entries) {
        // Buffer sources are made with freep 0, so libzip neither copies nor frees the bytes. They
        // must stay alive until zip_close, which is when sources are read. File sources use -1 to
        // read to the end.
        zip_source_t* source =
            entry.text ? zip_source_buffer(archive.get(), entry.text->data(), entry.text->size(), 0)
                       : zip_source_file(archive.get(), entry.file->c_str(), 0, -1);
        if (source == nullptr) return zip_strerror(archive.get());
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add rejected is still the caller's to free; after a
            // successful add the archive owns it.
            zip_source_free(source);
            return zip_strerror(archive.get());
        }
        // Level 0 skips the call, leaving the entry's default compression.
        if (entry.level != 0 &&
            zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                     ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(entry.level)) != 0) {
            return zip_strerror(archive.get());
        }
    }
    // When zip_close fails the handle stays valid, so its message can be read and the deleter
    // discards it.
    if (zip_close(archive.get()) != 0) return zip_strerror(archive.get());
    (void)archive.release();  // zip_close freed it
    return std::nullopt;
}

}  // namespace
}  // namespace vellumark::exporting

// Exported by name with C linkage and default visibility so the loader finds it through
// kWriteZipArchiveEntry; the outcome comes back in `failure`.
extern "C" __attribute__((visibility("default"))) void vellumark_write_zip_archive(
    const std::filesystem::path& path, const std::vector<vellumark::exporting::ZipEntry>& entries,
    std::optional<std::string>& failure) {
    failure = vellumark::exporting::write(path, entries);
}

// Ties the exported function's type to WriteZipArchive, so the loader's cast to that type matches.
static_assert(
    std::is_same_v<decltype(vellumark_write_zip_archive), vellumark::exporting::WriteZipArchive>);
