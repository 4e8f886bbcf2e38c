/*
 * Writes export rows and pages as Windows-1252 bytes through an OutputFile: each row as its text
 * plus CR LF, a page as its text unchanged. ClipboardOutput forwards rows and pages to its own
 * TextOutput over a work file. At finish it closes that file, reads the bytes back, converts them
 * to UTF-8 for the clipboard, then deletes the file.
 */
#include "core/export/text_output.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/common/cp1252.h"

namespace vellumark::exporting {

common::Status TextOutput::writeRow(const ExportRow& row) {
    // CR LF follows only when the text was written; the first failure is returned.
    if (auto written = file_.write(row.text); !written) return written;
    return file_.write("\r\n");
}

common::Result<PageWritten> TextOutput::writePage(const render::PageText& page,
                                                  bool /*removeBlankLines*/) {
    // The page text goes out byte for byte: blank-line removal does not apply to it.
    if (auto written = file_.write(page.text()); !written) return written.error();
    return PageWritten{};
}

common::Status TextOutput::finish() {
    return file_.close();
}

common::Result<ClipboardOutput> ClipboardOutput::create(const std::filesystem::path& workDirectory,
                                                        Clipboard& clipboard) {
    const std::filesystem::path path = workDirectory / kClipboardWorkFile;
    std::error_code ignored;
    // A failed removal is ignored; whether the run can go on is settled by OutputFile::open below.
    std::filesystem::remove(path, ignored);
    auto file = OutputFile::open(path, OpenMode::kCreate);
    if (!file) return file.error();
    return ClipboardOutput(path, TextOutput(std::move(file).value()), clipboard);
}

common::Status ClipboardOutput::finish() {
    // The file is closed before it is read back. A close failure returns before the clipboard is
    // touched.
    if (auto closed = text_.finish(); !closed) return closed;
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // On a read failure the work file is kept and the clipboard is left as it was.
    if (in.bad()) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Arquivo " + path_.string() + " não pode ser lido.");
    }
    clipboard_->setText(common::cp1252ToUtf8(bytes));
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    return common::Ok{};
}

}  // namespace vellumark::exporting
