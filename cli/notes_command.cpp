#include <charconv>
#include <iostream>
#include <optional>

#include "cli/annotated_report.h"
#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/annotations/annotation_messages.h"

namespace vellumark::cli {

namespace {

// One note per line: line breaks (CR LF, LF or CR) become "\n", backslashes "\\".
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::int64_t> noteId(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

int runNotes(const Arguments& args) {
    std::optional<std::string> report, text;
    std::optional<std::int32_t> page;
    std::optional<std::int64_t> deleteId;
    bool add = false, isPrivate = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--page" && i + 1 < args.size()) {
            page = pageNumber(args[++i]);
            requireUsage(page.has_value(),
                         "--page takes a page number from 1, not '" + args[i] + "'");
        } else if (arg == "--delete" && i + 1 < args.size()) {
            deleteId = noteId(args[++i]);
            requireUsage(deleteId.has_value(),
                         "--delete takes a note number from 1, not '" + args[i] + "'");
        } else if (arg == "--add") {
            add = true;
        } else if (arg == "--private") {
            isPrivate = true;
        } else if (!report && !arg.starts_with("--")) {
            report = arg;
        } else if (add && !text && !arg.starts_with("--")) {
            text = arg;
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(!add || !deleteId, "--add and --delete exclude each other");
    requireUsage(!add || page, "--add needs --page N");
    requireUsage(!add || (text && !text->empty()), "--add needs the note's TEXT");
    requireUsage(!isPrivate || add, "--private goes with --add");
    requireUsage(!deleteId || !page, "--delete ID takes no --page");

    CliInteraction interaction;
    auto target = openAnnotatedReport(*report, page, interaction);
    if (!target) return kExitFailure;
    annotations::AnnotationRepository& repository = target->repository;
    if (add) {
        auto id = repository.addNote({target->key, *page}, !isPrivate, *text);
        if (!id) {
            interaction.showMessage(annotations::kNoteSaveError + id.error().message);
            return kExitFailure;
        }
        std::cout << *id << '\n';
        return kExitSuccess;
    }
    if (deleteId) {
        if (auto deleted = repository.deleteNote(target->key, *deleteId); !deleted) {
            // No row deleted: the number names no note this user sees in this report.
            const bool unknown = deleted.error().code == common::ErrorCode::kRefused;
            interaction.showMessage(std::string(annotations::kNoteDeleteError) + ' ' +
                                    (unknown ? "A anotação " + std::to_string(*deleteId) +
                                                   " não existe neste relatório."
                                             : deleted.error().message));
            return kExitFailure;
        }
        return kExitSuccess;
    }
    auto notes = repository.visibleNotes(target->key, page);
    if (!notes) {
        interaction.showMessage(notes.error().message);
        return kExitFailure;
    }
    for (const annotations::TextNote& note : *notes) {
        std::cout << note.id << '\t' << note.page << '\t' << note.user << '\t'
                  << (note.isPublic() ? annotations::kPublicFlag : annotations::kPrivateFlag)
                  << '\t' << oneLine(note.text) << '\n';
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
