#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/annotated_report.h"
#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/page_range.h"
#include "core/annotations/page_check.h"
#include "core/annotations/png_file.h"
#include "core/annotations/stored_drawing.h"
#include "core/common/paths.h"

namespace vellumark::cli {

namespace {

bool writePng(const std::filesystem::path& path, const annotations::Bitmap& picture,
              common::Interaction& interaction) {
    const std::string png = annotations::encodePng(picture);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (out) return true;
    interaction.showMessage("Erro ao gravar " + path.string());
    return false;
}

}  // namespace

int runDrawings(const Arguments& args) {
    std::optional<std::string> report;
    std::optional<std::int32_t> page;
    std::optional<std::filesystem::path> exportTo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--page" && i + 1 < args.size()) {
            page = pageNumber(args[++i]);
            if (!page) return kExitUsage;
        } else if (arg == "--export" && i + 1 < args.size()) {
            exportTo = common::pathFromOutside(args[++i]);
        } else if (!report && !arg.starts_with("--")) {
            report = arg;
        } else {
            return kExitUsage;
        }
    }
    if (!report) return kExitUsage;

    CliInteraction interaction;
    auto target = openAnnotatedReport(*report, page, interaction);
    if (!target) return kExitFailure;
    auto drawings = target->repository.visibleDrawings(target->key, page);
    if (!drawings) {
        interaction.showMessage(drawings.error().message);
        return kExitFailure;
    }
    if (exportTo) {
        std::error_code ec;
        std::filesystem::create_directories(*exportTo, ec);
        if (ec || !std::filesystem::is_directory(*exportTo)) {
            interaction.showMessage("Erro ao criar a pasta " + exportTo->string());
            return kExitFailure;
        }
    }
    int result = kExitSuccess;
    for (const annotations::StoredDrawing& drawing : *drawings) {
        auto picture = annotations::decodeStoredDrawing(drawing.bytes);
        if (!picture) {
            // The others are still listed; the exit code tells a script one was left out.
            interaction.showMessage(
                annotations::damagedDrawingMessage({drawing.id, picture.error().message}));
            result = kExitFailure;
            continue;
        }
        std::cout << drawing.id << '\t' << drawing.page << '\t' << drawing.user << '\t'
                  << (drawing.isPublic() ? annotations::kPublicFlag : annotations::kPrivateFlag)
                  << '\t' << picture->width << 'x' << picture->height << '\n';
        if (exportTo &&
            !writePng(*exportTo / (std::to_string(drawing.id) + ".png"), *picture, interaction)) {
            result = kExitFailure;
        }
    }
    std::cout.flush();
    return result;
}

}  // namespace vellumark::cli
