/*
 * Implements the drawings subcommand, which lists the visible drawings of a report, optionally of
 * one page, as tab-separated lines of id, page, user, visibility flag and size on stdout. With
 * --export it also writes each drawing as DIR/ID.png. Arguments are checked before the catalogue
 * is touched. A drawing that cannot be decoded or written is reported and makes the exit code 1,
 * while the rest are still processed.
 */
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/annotated_report.h"
#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/annotations/page_check.h"
#include "core/annotations/png_file.h"
#include "core/annotations/stored_drawing.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/export/output_file.h"

namespace vellumark::cli {

namespace {

// A new file: one already there (or a link) is replaced only with `replace`, and a file left
// incomplete is removed.
bool writePng(const std::filesystem::path& path, const annotations::Bitmap& picture, bool replace,
              common::Interaction& interaction) {
    // Clears the way first, refusing an existing file without replace; the existing-file message
    // gets the path appended so the user knows which file it was.
    if (auto way = common::makeWayForOutput(path, replace); !way) {
        std::string message = way.error().message;
        if (message == common::kExistingOutputMessage) message += ": " + path.string();
        interaction.showMessage(message);
        return false;
    }
    auto file = exporting::OutputFile::open(path, exporting::OpenMode::kCreate);
    if (!file) {
        interaction.showMessage(file.error().message);
        return false;
    }
    common::Status written = file->write(annotations::encodePng(picture));
    // The close status is kept only when the write succeeded, so a write error is not hidden by a
    // later close error.
    if (common::Status closed = file->close(); written) written = closed;
    if (written) return true;
    std::error_code ignored;
    // Removal errors are ignored; the message shown is the write or close failure.
    std::filesystem::remove(path, ignored);
    interaction.showMessage(written.error().message);
    return false;
}

}  // namespace

int runDrawings(const Arguments& args) {
    // --replace is alone in group 1, so giving it twice is refused; at most one operand, the
    // report, is accepted.
    const CommandLine line(args, {{"--page", true}, {"--export", true}, {"--replace", false, 1}},
                           1);
    std::optional<std::int32_t> page;
    if (auto typed = line.value("--page")) {
        page = pageNumber(*typed);
        requireUsage(page.has_value(), "--page takes a page number from 1, not '" + *typed + "'");
    }
    std::optional<std::filesystem::path> exportTo;
    if (auto folder = line.value("--export")) exportTo = common::pathFromOutside(*folder);
    const bool replace = line.has("--replace");
    const std::optional<std::string> report = line.operand(0);
    requireUsage(report.has_value(), "missing REPORT");
    // --replace without --export is a usage error, reported only after a missing REPORT.
    requireUsage(!replace || exportTo, "--replace goes with --export DIR");

    CliInteraction interaction;
    // Registered before any message, so the existing-file message carries the hint about
    // --replace.
    interaction.addHint(std::string(common::kExistingOutputMessage), "--replace replaces it");
    auto target = openAnnotatedReport(*report, page, interaction);
    if (!target) return kExitFailure;
    auto drawings = target->repository.visibleDrawings(target->key, page);
    if (!drawings) {
        interaction.showMessage(drawings.error().message);
        return kExitFailure;
    }
    if (exportTo) {
        std::error_code ec;
        // Made once before the loop, parents included; a path that exists but is not a folder is
        // refused as well.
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
        // The line is printed before the export, so a drawing whose PNG fails is still listed.
        if (exportTo && !writePng(*exportTo / (std::to_string(drawing.id) + ".png"), *picture,
                                  replace, interaction)) {
            result = kExitFailure;
        }
    }
    std::cout.flush();
    return result;
}

}  // namespace vellumark::cli
