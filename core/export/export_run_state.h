#pragma once
// What one export run keeps from report to report when the special search exports the hit
// pages of many reports: one output (the text file appended to, one document, one
// spreadsheet whose template header is written once, one PDF holding every report's pages
// in order). The first export of the run creates the output; later exports write to it;
// nothing is complete before finish().
#include <filesystem>
#include <memory>
#include <string>

#include "core/common/result.h"
#include "core/export/export_output.h"

namespace vellumark::exporting {

class ExportRunState {
  public:
    // The output has been created by an export of this run.
    bool outputOpen() const { return output_ != nullptr; }
    // The file the run writes (for a PDF the ".pdf" name); empty before the output opens.
    const std::filesystem::path& written() const { return written_; }
    // Completes and closes the output; Ok when none was opened.
    common::Status finish();
    // The period (its name, UTF-8) the next report belongs to: the document and
    // sheet outputs say where each period's rows begin.
    void setPeriod(std::string name) { period_ = std::move(name); }
    const std::string& period() const { return period_; }

  private:
    friend class ExportRunAccess;
    std::unique_ptr<ExportOutput> output_;
    std::filesystem::path written_;
    bool headerWritten_ = false;
    std::string period_;
    std::string periodMarked_;  // the period the output last began
};

}  // namespace vellumark::exporting
