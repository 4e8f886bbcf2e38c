#pragma once
// The text file and clipboard targets: Windows-1252 bytes, rows ending CR LF, a whole page
// written as its page text. The clipboard target writes the same bytes into a work file and,
// once finished, hands the text to the clipboard the front end supplies.
#include <filesystem>
#include <string>

#include "core/export/export_output.h"
#include "core/export/output_file.h"

namespace vellumark::exporting {

class TextOutput : public ExportOutput {
  public:
    explicit TextOutput(OutputFile file) : file_(std::move(file)) {}

    common::Status writeRow(const ExportRow& row) override;
    common::Result<PageWritten> writePage(const render::PageText& page,
                                          bool removeBlankLines) override;
    common::Status finish() override;

  private:
    OutputFile file_;
};

// The front end's clipboard; it receives UTF-8 text.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& utf8) = 0;
};

// "Temp.txt" in the private work folder.
inline constexpr const char* kClipboardWorkFile = "Temp.txt";

class ClipboardOutput : public ExportOutput {
  public:
    // Replaces any earlier work file in `workDirectory`.
    static common::Result<ClipboardOutput> create(const std::filesystem::path& workDirectory,
                                                  Clipboard& clipboard);

    common::Status writeRow(const ExportRow& row) override { return text_.writeRow(row); }
    common::Result<PageWritten> writePage(const render::PageText& page,
                                          bool removeBlankLines) override {
        return text_.writePage(page, removeBlankLines);
    }
    common::Status finish() override;

  private:
    ClipboardOutput(std::filesystem::path path, TextOutput text, Clipboard& clipboard)
        : path_(std::move(path)), text_(std::move(text)), clipboard_(&clipboard) {}

    std::filesystem::path path_;
    TextOutput text_;
    Clipboard* clipboard_;
};

}  // namespace vellumark::exporting
