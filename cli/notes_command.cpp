/*
 * Runs the notes command on a report's annotations. By default it lists the notes the user can
 * see, limited to one page with --page, one tab-separated line each. --add stores a new note on a
 * page and prints its number, and --delete removes a note by number. The option combinations are
 * checked before the report is opened. openAnnotatedReport supplies the repository and the report
 * key that each of the three calls uses.
 */
#include <charconv>
#include <iostream>
#include <optional>

#include "cli/annotated_report.h"
#include "cli/cli_interaction.h"
#include "cli/command_line.h"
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
    // Backslashes are doubled so an escaped break stays distinct from typed text. For example
    // "a\nb" typed literally prints as a\\nb, while a real break between a and b prints as a\nb.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            // A CR followed by LF is one break, so it yields a single "\n", not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A note number must be the whole text as a decimal of at least 1. So "12" passes, while "12x",
// "", "0" and "-3" are refused.
std::optional<std::int64_t> noteId(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

int runNotes(const Arguments& args) {
    const CommandLine line(args, {{"--page", true}, {"--delete", true}, {"--add"}, {"--private"}},
                           2);
    std::optional<std::int32_t> page;
    if (auto typed = line.value("--page")) {
        page = pageNumber(*typed);
        requireUsage(page.has_value(), "--page takes a page number from 1, not '" + *typed + "'");
    }
    std::optional<std::int64_t> deleteId;
    if (auto typed = line.value("--delete")) {
        deleteId = noteId(*typed);
        requireUsage(deleteId.has_value(),
                     "--delete takes a note number from 1, not '" + *typed + "'");
    }
    const bool add = line.has("--add");
    const bool isPrivate = line.has("--private");
    // The note's text follows the report only for --add.
    if (!add && line.operandCount() > 1) line.rejectOperand(1);
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> text = line.operand(1);
    requireUsage(report.has_value(), "missing REPORT");
    // For example --add with --delete, --add without --page, or --private without --add are usage
    // errors.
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
        // The note is public unless --private was given.
        auto id = repository.addNote({target->key, *page}, !isPrivate, *text);
        if (!id) {
            interaction.showMessage(annotations::kNoteSaveError + id.error().message);
            return kExitFailure;
        }
        // The new note's number goes to standard output so that a later --delete can use it.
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
    // Without --page this lists the notes of every page of the report.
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
