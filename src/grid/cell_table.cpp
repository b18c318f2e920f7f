/*
 * Stores a table as one flat vector of strings, row after row, so cell (r, c) sits at r × column
 * count + c. Beside the cells it keeps a copy of the texts as opened and one origin per row. The
 * column descriptors drive every pass: load_rows fills cells from XML attributes, and file_text
 * writes them back for the rows up to the first blank key cell. insert_row and delete_row shift
 * cells and origins together, so each row keeps its file position. keep_as_opened must run after
 * loading for changed to mean edits made since opening.
 */
#include "grid/cell_table.h"

#include <algorithm>

#include "project/atomic_file.h"
#include "project/xml_table.h"
#include "text/int_text.h"

namespace brenvale {

// The number is appended directly after the message text, with no separator.
std::string failure_text(const Catalogue& catalogue, const RowFailure& failure) {
  std::string text = row_error(catalogue, failure.prefix, failure.row, failure.message);
  if (failure.number) text += std::to_string(*failure.number);
  return text;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// opened_ copies cells_, which works because cells_ is declared first and so is built first; every
// origin starts at 0.
CellTable::CellTable(std::span<const ColumnDescriptor> columns, int row_count)
    : columns_(columns),
      row_count_(row_count),
      cells_(static_cast<std::size_t>(row_count) * columns.size()),
      opened_(cells_),
      origins_(static_cast<std::size_t>(row_count)) {}

// Example: row 2, column 3 of a 10-column table is element 23.
const std::string& CellTable::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column));
}

void CellTable::set_cell(int row, int column, std::string text) {
  cells_.at(static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column)) = std::move(text);
}

bool CellTable::column_shown(int column, EthernetPort port) const {
  const ColumnDescriptor& column_info = columns_[static_cast<std::size_t>(column)];
  if (column_info.always_hidden) return false;
  return !column_info.hidden_without_port || has_ethernet_port(port);
}

// Example: in a 100-row table, insert_row(10) moves rows 10…98 to 11…99, drops row 99 and clears
// row 10; origins shift the same way and row 10 gets origin 0.
void CellTable::insert_row(int row) {
  if (row < 0 || row >= row_count_) return;
  const std::size_t width = columns_.size();
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * width);
  // Shifting the tail right by one row drops the last row's cells off the end.
  std::move_backward(first, cells_.end() - static_cast<std::ptrdiff_t>(width), cells_.end());
  std::fill(first, first + static_cast<std::ptrdiff_t>(width), std::string());
  // Inserting a 0 and dropping the last entry keeps origins_ at row_count_ entries, in step with
  // the cells.
  origins_.insert(origins_.begin() + row, 0);
  origins_.pop_back();
}

void CellTable::delete_row(int row) {
  if (row < 0 || row >= row_count_) return;
  const std::size_t width = columns_.size();
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * width);
  // Each row after `row` moves up one; the last row, now a leftover copy, is cleared next.
  std::move(first + static_cast<std::ptrdiff_t>(width), cells_.end(), first);
  std::fill(cells_.end() - static_cast<std::ptrdiff_t>(width), cells_.end(), std::string());
  // erase plus push_back(0) keeps the length, and the new last row counts as not from the file.
  origins_.erase(origins_.begin() + row);
  origins_.push_back(0);
}

FrameMoves CellTable::moves(int key_column) const {
  // Only the rows that file_text would write are passed, with how many rows were read, so the
  // moves match the saved file.
  const int rows = content_rows(key_column);
  return FrameMoves::from_origins({origins_.begin(), origins_.begin() + rows}, loaded_rows_);
}

void CellTable::keep_as_opened() { opened_ = cells_; }

// Example: "3;…" gives 3; "0;…", "abc;…" or a text without ';' gives nothing.
std::optional<int> frame_number_of_choice(std::string_view choice) {
  const std::size_t semicolon = choice.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::optional<std::int32_t> n = parse_int(choice.substr(0, semicolon));
  if (!n || *n <= 0) return std::nullopt;
  return *n;
}

Status CellTable::load_rows(pugi::xml_node root, const std::filesystem::path& file,
                            std::span<const FrameChoice> frame_choices) {
  // Origins are set before any cell is read: row r of a 3-row file gets r + 1, and rows from 3 on
  // get 0.
  const std::vector<pugi::xml_node> rows = element_children(root);
  const int count = std::min(static_cast<int>(rows.size()), row_count_);
  for (int r = 0; r < row_count_; ++r) origins_[static_cast<std::size_t>(r)] = r < count ? r + 1 : 0;
  loaded_rows_ = count;
  for (int r = 0; r < count; ++r) {
    const pugi::xml_node row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < column_count(); ++c) {
      const ColumnDescriptor& column_info = columns_[static_cast<std::size_t>(c)];
      // Fixed columns ignore the file, even when it holds the attribute.
      if (column_info.storage == CellStorage::kFixed) {
        set_cell(r, c, column_info.fallback);
        continue;
      }
      std::optional<std::string> value = attribute(row, column_info.attribute);
      // The required check comes before the storage cases, so a required frame-number column
      // without its attribute also refuses the file; the error names the row counted from 1.
      if (!value && column_info.required) return missing_attribute(file, r + 1, column_info.attribute);
      if (column_info.storage == CellStorage::kFrameNumber) {
        // Example: with 5 choices, n = 3 shows choices[2].text; a missing or unparsable value, 0
        // or 6 gives an empty cell.
        const std::int32_t n = value ? parse_int_or(*value, -1) : -1;
        const bool known = n >= 1 && static_cast<std::size_t>(n) <= frame_choices.size();
        set_cell(r, c, known ? frame_choices[static_cast<std::size_t>(n) - 1].text : std::string());
        continue;
      }
      // Plain columns take the text as it stands, or the fallback when the attribute is absent.
      set_cell(r, c, value ? std::move(*value) : std::string(column_info.fallback));
    }
  }
  return ok_status();
}

Status CellTable::load_file(const std::filesystem::path& file, std::span<const FrameChoice> frame_choices) {
  std::error_code ec;
  // With an error_code this overload yields false when the check itself fails, so such a file is
  // treated like an absent one and the table keeps its cells.
  if (!std::filesystem::exists(file, ec)) return ok_status();
  Result<XmlDocument> document = load_xml_file(file);
  if (!document) return document.error();
  return load_rows(document->root(), file, frame_choices);
}

// Example: key cells "a", " ", "b" give 1; the blank second row ends the content and the "b" row
// is not counted.
int CellTable::content_rows(int key_column) const {
  for (int r = 0; r < row_count_; ++r) {
    if (trim_blanks(cell(r, key_column)).empty()) return r;
  }
  return row_count_;
}

std::string CellTable::file_text(const char* root_name, int key_column) const {
  XmlWriter writer(root_name);
  const int rows = content_rows(key_column);
  for (int r = 0; r < rows; ++r) {
    pugi::xml_node row = writer.add_row({});
    for (int c = 0; c < column_count(); ++c) {
      const ColumnDescriptor& column_info = columns_[static_cast<std::size_t>(c)];
      switch (column_info.storage) {
        case CellStorage::kPlain:
          row.append_attribute(column_info.attribute).set_value(cell(r, c).c_str());
          break;
        case CellStorage::kFixed:
          row.append_attribute(column_info.attribute).set_value(column_info.fallback);
          break;
        // A cell without a number greater than 0 before ';' writes no attribute, so an empty
        // choice is left out of the row.
        case CellStorage::kFrameNumber:
          if (const std::optional<int> n = frame_number_of_choice(cell(r, c))) {
            row.append_attribute(column_info.attribute).set_value(std::to_string(*n).c_str());
          }
          break;
      }
    }
  }
  return writer.text();
}

Status CellTable::save(const std::filesystem::path& path, const char* root_name, int key_column) const {
  return write_file_atomic(path, file_text(root_name, key_column));
}

}  // namespace brenvale
