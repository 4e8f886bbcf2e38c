/*
 * Adds the shared page-scope options to a command's option list and reads them back into one
 * PageScopeOption. A UsageError is raised when no scope is given, more than one is given, or the
 * value has the wrong shape. Whether the pages lie inside the report is left to each command,
 * which knows the page count.
 */
#include "cli/page_scope.h"

#include "cli/page_range.h"
#include "cli/usage_error.h"

namespace vellumark::cli {

std::vector<OptionSpec> withPageScopeOptions(std::vector<OptionSpec> options) {
    options.insert(options.end(), {{"--page", true},
                                   {"--pages", true},
                                   {"--all", false},
                                   {"--query", true},
                                   {"--hit-lines", false}});
    return options;
}

PageScopeOption pageScopeOption(const CommandLine& line) {
    constexpr const char* kOneScope =
        "give one of --page N, --pages FIRST-LAST, --all, --query QUERY.sql";
    using Kind = PageScopeOption::Kind;
    PageScopeOption scope;
    std::size_t given = 0;
    for (const auto& [option, kind] : {std::pair{"--page", Kind::kPage},
                                       {"--pages", Kind::kPages},
                                       {"--all", Kind::kAll},
                                       {"--query", Kind::kQuery}}) {
        if (!line.has(option)) continue;
        // This counts occurrences rather than adding 1, so a repeated option such as "--page 2
        // --page 3" also pushes given past 1; the kind and value kept are those of the last option
        // found.
        given += line.count(option);
        scope.kind = kind;
        scope.value = line.value(option).value_or("");
    }
    requireUsage(given == 1, kOneScope);
    scope.hitLines = line.has("--hit-lines");
    requireUsage(!scope.hitLines || scope.kind == Kind::kQuery,
                 "--hit-lines goes with --query QUERY.sql");
    // Only the presence of a dash is checked here; the numbers on either side are not parsed.
    requireUsage(scope.kind != Kind::kPages || scope.value.find('-') != std::string::npos,
                 "--pages takes FIRST-LAST, not '" + scope.value + "'");
    // pageNumber's nullopt converts to false, so values like "0" or "x" are rejected here.
    requireUsage(scope.kind != Kind::kPage || pageNumber(scope.value),
                 "--page takes a page number from 1, not '" + scope.value + "'");
    return scope;
}

}  // namespace vellumark::cli
