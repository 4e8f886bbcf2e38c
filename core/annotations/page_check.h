#pragma once
// The page annotation check a report window runs after showing a page: the visible drawings
// and notes of the page, as plain values for the windows and indicators.
#include <optional>
#include <string>
#include <vector>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/bitmap.h"
#include "core/common/result.h"

namespace vellumark::annotations {

// A stored drawing that did not decode: left out of the page, named to the user once.
struct DamagedDrawing {
    std::int64_t id = 0;
    std::string reason;
};

struct PageCheck {
    // Drawings that decode, in insertion order; the first one's picture is ready to show.
    std::vector<StoredDrawing> drawings;
    std::optional<Bitmap> firstDrawing;
    std::vector<DamagedDrawing> damaged;
    std::vector<TextNote> notes;
    // Set when a query failed: the check ended there (drawings first, so a failed drawings
    // query leaves the notes unread too), and nothing it did not read is shown.
    std::optional<common::Error> failure;

    bool hasDrawings() const { return !drawings.empty(); }
    bool hasNotes() const { return !notes.empty(); }
    // "1 de N", or "0 de 0" for none.
    static std::string counter(std::size_t position, std::size_t count);
};

// Every visible drawing is decoded once, so a damaged one never reaches the counters.
PageCheck checkPage(AnnotationRepository& repository, const PageKey& page);

// The message that names a damaged drawing.
std::string damagedDrawingMessage(const DamagedDrawing& drawing);

}  // namespace vellumark::annotations
