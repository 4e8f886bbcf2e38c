/*
 * Builds a page's annotation check from the repository. Drawings are read and decoded first, and
 * damaged ones are set aside with their decoder's reason; then notes are read. A failed query
 * stops the check with what was gathered so far.
 */
#include "core/annotations/page_check.h"

#include "core/annotations/stored_drawing.h"

namespace vellumark::annotations {

std::string PageCheck::counter(std::size_t position, std::size_t count) {
    // For example, counter(1, 3) gives "1 de 3".
    return std::to_string(position) + " de " + std::to_string(count);
}

PageCheck checkPage(AnnotationRepository& repository, const PageKey& page) {
    PageCheck check;
    auto drawings = repository.visibleDrawings(page.report, page.page);
    if (!drawings) {
        check.failure = drawings.error();
        return check;
    }
    for (StoredDrawing& drawing : *drawings) {
        auto picture = decodeStoredDrawing(drawing.bytes);
        if (!picture) {
            check.damaged.push_back({drawing.id, picture.error().message});
            continue;
        }
        // Only the first good drawing's picture is kept; the others keep only their stored bytes.
        if (!check.firstDrawing) check.firstDrawing = std::move(*picture);
        check.drawings.push_back(std::move(drawing));
    }
    auto notes = repository.visibleNotes(page.report, page.page);
    if (!notes) {
        check.failure = notes.error();
        return check;
    }
    check.notes = std::move(*notes);
    return check;
}

std::string damagedDrawingMessage(const DamagedDrawing& drawing) {
    return "A anotação gráfica " + std::to_string(drawing.id) +
           " está danificada e não será mostrada: " + drawing.reason;
}

}  // namespace vellumark::annotations
