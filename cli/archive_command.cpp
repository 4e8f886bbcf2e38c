/*
 * Turns a spool file into an archived report: runArchive reads the options into ArchiveOptions,
 * its report definition and a SpoolLayout, checks them, opens the spool as a stream and hands it
 * with a ReportWriter to archiveSpool, then prints the page and byte counts. Every option that
 * sets part of the definition marks needsDefinition, which makes iapx the default index and is
 * refused beside an explicit iap or iaps. Bad options end in a thrown UsageError; failures while
 * archiving show a message and return kExitFailure.
 */
#include <ext/stdio_filebuf.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/common/input_file.h"
#include "core/common/paths.h"
#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"

namespace vellumark::cli {
namespace {

// The whole text must be a base-10 int32: "12" gives 12 and "-3" gives -3, while "", "12x", "+5"
// and values past the int32 range give nothing.
std::optional<std::int32_t> integer(std::string_view text) {
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// There is always at least one part, and empty parts are kept: "a::b" gives a, an empty part, and
// b. The parts point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

// A field name also names its index table file, so it stays a plain word.
bool plainName(std::string_view name) {
    // Accepts 1 to 23 characters of ASCII letters, digits and underscore.
    if (name.empty() || name.size() > 23) return false;
    for (char c : name) {
        bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// NAME:FIRST-LAST:COL:WIDTH[:TYPE]
std::optional<store::IndexField> fieldSpec(std::string_view text) {
    auto parts = split(text, ':');
    if (parts.size() < 4 || parts.size() > 5 || !plainName(parts[0])) return std::nullopt;
    auto lines = split(parts[1], '-');
    if (lines.size() != 2) return std::nullopt;
    auto first = integer(lines[0]), last = integer(lines[1]);
    auto column = integer(parts[2]), width = integer(parts[3]);
    if (!first || !last || !column || !width || *first < 1 || *last < *first || *column < 1 ||
        *width < 1 || *width > 254) {
        return std::nullopt;
    }
    store::IndexField field;
    field.name = std::string(parts[0]);
    field.firstLine = *first;
    field.lastLine = *last;
    field.column = *column;
    field.width = *width;
    field.type = parts.size() == 5 ? std::string(parts[4]) : "C";
    if (field.type.empty() || field.type.size() > 15) return std::nullopt;
    return field;
}

// Declared to return int so that a caller can write return usage(...), but it always throws.
[[noreturn]] int usage(const std::string& why) {
    throw UsageError(why);
}

}  // namespace

int runArchive(const Arguments& args) {
    std::optional<store::IndexFormat> index;
    store::ArchiveOptions options;
    store::SpoolLayout layout;
    bool needsDefinition = false;
    store::ReportDefinition& definition = options.definition;

    const CommandLine line(args,
                           {{"--out", true},
                            {"--lines-per-page", true},
                            {"--carriage-control"},
                            {"--no-blank-compression"},
                            {"--index", true},
                            {"--code", true},
                            {"--system", true},
                            {"--group", true},
                            {"--subgroup", true},
                            {"--access", true},
                            {"--field", true}},
                           1);
    const std::optional<std::string> spoolPath = line.operand(0);
    const std::optional<std::string> out = line.value("--out");
    if (auto text = line.value("--lines-per-page")) {
        auto n = integer(*text);
        if (!n || *n < 1) return usage("--lines-per-page needs a positive number");
        layout.linesPerPage = *n;
    }
    // Carriage control is told to both the writer options and the spool layout.
    if (line.has("--carriage-control")) {
        options.carriageControl = layout.carriageControl = needsDefinition = true;
    }
    if (line.has("--no-blank-compression")) {
        options.blankCompression = false;
        needsDefinition = true;
    }
    if (auto kind = line.value("--index")) {
        if (kind == "iap")
            index = store::IndexFormat::kIap;
        else if (kind == "iaps")
            index = store::IndexFormat::kIaps;
        else if (kind == "iapx")
            index = store::IndexFormat::kIapx;
        else
            return usage("--index takes iap, iaps or iapx");
    }
    if (auto code = line.value("--code")) {
        definition.reportCode = common::utf8ToCp1252(*code);
        needsDefinition = true;
    }
    // Each of these takes any int32, negatives included, and writes it into the definition member
    // it is paired with.
    for (const auto& [option, target] : {std::pair{"--system", &definition.systemCode},
                                         {"--group", &definition.headerGroupCode},
                                         {"--subgroup", &definition.headerSubgroupCode}}) {
        auto text = line.value(option);
        if (!text) continue;
        auto n = integer(*text);
        if (!n) return usage(std::string(option) + " needs a number");
        *target = *n;
        needsDefinition = true;
    }
    if (auto onOff = line.value("--access")) {
        if (onOff != "on" && onOff != "off") return usage("--access takes on or off");
        definition.accessChecking = onOff == "on";
        needsDefinition = true;
    }
    for (const std::string& spec : line.values("--field")) {
        auto field = fieldSpec(spec);
        if (!field) return usage("--field takes NAME:FIRST-LAST:COL:WIDTH[:TYPE]");
        definition.indexFields.push_back(std::move(*field));
        needsDefinition = true;
    }
    // Checked after every option is read, so a bad option value is reported before a missing
    // operand.
    if (!spoolPath || !out) return usage("a spool file and --out are required");
    // Only an explicit iap or iaps clashes with a definition; with no --index given, the default
    // below picks iapx.
    if (needsDefinition && index && *index != store::IndexFormat::kIapx) {
        return usage(
            "carriage control, --no-blank-compression, --code, --system, --group, "
            "--subgroup, --access and --field need --index iapx");
    }
    options.index =
        index.value_or(needsDefinition ? store::IndexFormat::kIapx : store::IndexFormat::kIap);
    // Counted once every --field has been gathered.
    if (definition.indexFields.size() > store::kMaxIndexFields) {
        return usage("at most 200 --field options");
    }

    CliInteraction interaction;
    auto spoolFile = common::openInputFile(common::pathFromOutside(*spoolPath));
    if (!spoolFile) {
        interaction.showMessage("Arquivo de spool não pode ser aberto: " + *spoolPath + " (" +
                                spoolFile.error().message + ")");
        return kExitFailure;
    }
    // Wraps the released spool handle in a stream buffer so that archiveSpool can read it as a
    // std::istream.
    __gnu_cxx::stdio_filebuf<char> spoolBuffer(spoolFile->release(), std::ios::in);
    std::istream spool(&spoolBuffer);
    auto writer = store::ReportWriter::create(common::pathFromOutside(*out), std::move(options));
    if (!writer) {
        interaction.showMessage(writer.error().message);
        return kExitFailure;
    }
    auto summary = store::archiveSpool(spool, layout, **writer);
    if (!summary) {
        interaction.showMessage(summary.error().message);
        return kExitFailure;
    }
    // A spool that archives to no pages counts as a failure, even though the writer succeeded.
    if (summary->pages == 0) {
        interaction.showMessage("Arquivo de spool sem páginas: " + *spoolPath);
        return kExitFailure;
    }
    // Folded characters are only reported; the run still succeeds.
    if (summary->foldedCharacters > 0) {
        interaction.showNotice(std::to_string(summary->foldedCharacters) +
                               " caracteres acentuados gravados sem acento (a compressão de "
                               "brancos não os comporta)");
    }
    // These are the only lines written to standard output, in a fixed name: value form.
    std::cout << "pages: " << summary->pages << '\n' << "bytes: " << summary->dataBytes << '\n';
    return kExitSuccess;
}

}  // namespace vellumark::cli
