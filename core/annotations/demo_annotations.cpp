/*
 * Seeds page 1 of the demo sales report with annotations, once. It opens the report's file set to
 * derive the report key, then asks which notes the other user already sees on that page and stops
 * if there are any. Otherwise it adds the auditor's public note, the other user's private note and
 * the auditor's public drawing, returning the first error it meets.
 */
#include "core/annotations/demo_annotations.h"

#include "core/annotations/annotation_repository.h"
#include "core/annotations/report_key.h"
#include "core/annotations/stored_drawing.h"
#include "core/store/local_file_set.h"

namespace vellumark::annotations {

namespace {

constexpr const char* kOtherUser = "VISITANTE";
constexpr const char* kAuditor = "AUDITOR";

// A red box around the page's first customer lines and a blue stroke under the page total,
// on a white overlay of a letter page at 96 pixels per inch.
Bitmap demoDrawing() {
    // 816 x 1056 is a letter page (8.5 x 11 inches) at 96 pixels per inch.
    Bitmap bitmap = Bitmap::white(816, 1056);
    constexpr Rgb kRed = 0xFF0000, kBlue = 0x0000FF;
    for (int x = 20; x <= 600; ++x) {
        // These are the horizontal sides of the box, for x 20 to 600: rows 90-92 at the top and
        // rows 298-300 at the bottom, each growing inward from its edge.
        for (int t = 0; t < 3; ++t) bitmap.at(x, 90 + t) = bitmap.at(x, 300 - t) = kRed;
    }
    for (int y = 90; y <= 300; ++y) {
        // The vertical sides are columns 20-22 and 598-600 over the same rows, so the box is 3
        // pixels thick all round.
        for (int t = 0; t < 3; ++t) bitmap.at(20 + t, y) = bitmap.at(600 - t, y) = kRed;
    }
    for (int x = 400; x <= 760; ++x) {
        for (int t = 0; t < 2; ++t) bitmap.at(x, 1000 + t) = kBlue;
    }
    return bitmap;
}

}  // namespace

common::Status addDemoAnnotations(catalog::DatabaseConnection& catalogue,
                                  const std::filesystem::path& salesReport) {
    auto set = store::LocalFileSet::open(salesReport);
    if (!set) return set.error();
    const auto& definition = (*set)->definition();
    PageKey page{reportKeyOf(salesReport.string(), definition ? &*definition : nullptr), 1};

    AnnotationRepository other(catalogue, kOtherUser);
    auto existing = other.visibleNotes(page.report, page.page);
    if (!existing) return existing.error();
    if (!existing->empty()) return common::Ok{};

    AnnotationRepository auditor(catalogue, kAuditor);
    if (auto added = auditor.addNote(page, true,
                                     "Conferido pela auditoria: o total da página confere com "
                                     "o razão de janeiro.");
        !added) {
        return added.error();
    }
    if (auto added = other.addNote(page, false, "Nota particular: ligar para o cliente ACME.");
        !added) {
        return added.error();
    }
    auto stored = compressDrawing(demoDrawing());
    if (!stored) return stored.error();
    if (auto added = auditor.addDrawing(page, true, *stored); !added) return added.error();
    return common::Ok{};
}

}  // namespace vellumark::annotations
