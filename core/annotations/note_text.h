#pragma once
// Note text as COMENTARIOTXT keeps it: lines end in CR LF, as report and settings text does,
// whatever line breaks the text was typed or passed with.
#include <string>
#include <string_view>

namespace vellumark::annotations {

// `text` with every line break (CR LF, LF alone or CR alone) written as CR LF.
std::string noteAsStored(std::string_view text);

// Whether `typed` (a memo's text, whose line breaks the editor may have changed) is the note
// `stored`: both are compared in the stored form.
bool sameNoteAsStored(std::string_view typed, std::string_view stored);

}  // namespace vellumark::annotations
