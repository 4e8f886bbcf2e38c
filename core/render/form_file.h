#pragma once
// Designed forms (".dfb"): one page of the page model as XML, logos with their pictures
// embedded. The layout is described in docs/formats.md. Reading checks every number and size;
// a damaged file gives an error value with the message to show, never a partial page. A
// form file that is not a regular file (a FIFO, a device) is refused without blocking.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/render/page_model.h"

namespace vellumark::render {

inline constexpr std::size_t kMaxFormFileBytes = std::size_t{64} * 1024 * 1024;
inline constexpr int kMaxFormCoordinate = 1'000'000;
inline constexpr int kMaxPictureSide = 4096;
// A form decodes at most this much picture data in all and holds at most this many objects.
inline constexpr std::size_t kMaxFormPictureBytes = std::size_t{64} * 1024 * 1024;
inline constexpr std::size_t kMaxFormObjects = 20'000;

common::Result<Page> readForm(std::string_view xml);
common::Result<Page> loadFormFile(const std::filesystem::path& path);

std::string writeForm(const Page& page);
common::Status saveFormFile(const Page& page, const std::filesystem::path& path);

}  // namespace vellumark::render
