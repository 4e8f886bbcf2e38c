#pragma once
// The special-search script: a grid of periods (name, report data file, index table paths)
// and its ".pes" file. Cells hold UTF-8 text; the file is Windows-1252 with CR LF line ends,
// one line per row from row 1, each cell of columns 1 onward followed by a tab.
//
// Grid layout (column, row), both from 0 as the window shows them:
//   row 0     headings: "", "Apelido", "Dat", "Índice " + zero-padded index number
//   column 0  labels:   "Relatório " + zero-padded row number
//   column 1  period name, column 2 report data file, columns 3.. index table paths.
// The padding width is the character count of the box text the size came from.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace vellumark::search {

inline constexpr int kMaxSpecialIndexColumns = 99;
inline constexpr int kMaxSpecialFiles = 9999;
// A full grid of long paths stays well below this.
inline constexpr std::size_t kMaxSpecialScriptBytes = std::size_t{32} * 1024 * 1024;

inline constexpr int kSpecialNameColumn = 1;
inline constexpr int kSpecialDatColumn = 2;
inline constexpr int kSpecialFirstIndexColumn = 3;

// One row of the grid as the run sees it: item k of the period list is grid row k + 1.
struct SpecialPeriod {
    std::string name;  // "Apelido"
    std::string dat;   // "Dat": path of the report's data file, UTF-8
};

class SpecialScript {
  public:
    // The cleared grid: "Índices:" "1", "Arquivos:" "4".
    SpecialScript();

    // "Dimensionar": a box text that is not a whole number in range (1..99 indices,
    // 1..9999 files) becomes "1". Cells inside the new size keep their content; cells
    // outside it are dropped.
    void dimension(std::string_view indicesText, std::string_view filesText);
    // "Limpar": default size and every editable cell emptied.
    void clear();

    // Box texts as the window should show them after the last change.
    const std::string& indicesText() const { return indicesText_; }
    const std::string& filesText() const { return filesText_; }
    int indexCount() const { return indexCount_; }
    int fileCount() const { return fileCount_; }
    int columnCount() const { return indexCount_ + 3; }
    int rowCount() const { return fileCount_ + 1; }

    // Heading, row label or content; empty outside the grid.
    std::string cell(int column, int row) const;
    // Only editable cells (column >= 1, row >= 1, inside the grid) take a value.
    void setCell(int column, int row, std::string text);
    // Moves the contents of row `from` to row `to` (rows from 1), shifting the rows between;
    // labels stay in order.
    void moveRow(int from, int to);

    // Rows 1 to the last, in order.
    std::vector<SpecialPeriod> periods() const;

    // "Salvar" sizing: rows up to the last non-empty "Apelido" (at least 1), index columns
    // up to the last column from 4 onward with any content (at least 1); then resized.
    void trimForSave();
    // The ".pes" bytes of the grid as it is (call trimForSave first to save as "Salvar").
    // Refused when a cell holds a tab or line break, or a character Windows-1252 lacks.
    common::Result<std::string> format() const;

    // "Abrir": the tab count of the first line gives the columns; each line fills its row
    // up to its last tab. Refused above kMaxSpecialFiles lines or kMaxSpecialIndexColumns
    // index columns (the window could not show them and a save would lose them), and for
    // NUL bytes (not a text file).
    static common::Result<SpecialScript> parse(std::string_view bytes);
    static common::Result<SpecialScript> read(const std::filesystem::path& path);
    // Trims as "Salvar" does, then writes.
    common::Status save(const std::filesystem::path& path);

  private:
    std::string indicesText_;
    std::string filesText_;
    int indexCount_ = 1;
    int fileCount_ = 4;
    // cells_[row - 1][column - 1], always fileCount_ x (indexCount_ + 2).
    std::vector<std::vector<std::string>> cells_;
};

}  // namespace vellumark::search
