/*
 * Keeps one text per index in a fixed array, and each rebuild starts from the English defaults
 * before one decoded language file overlays the lines it names. load picks the file through
 * find_language_file, apply_file reads its raw bytes and decodes them, and apply_text splits the
 * text into lines and hands each to parse_language_line, which already refuses indices outside the
 * catalogue, so the unchecked array writes stay in range.
 */
#include "text/catalogue.h"

#include <fstream>
#include <iterator>

#include "text/catalogue_defaults.h"
#include "text/language_file.h"

namespace brenvale {

Catalogue::Catalogue() { reset_to_defaults(); }

// at() throws std::out_of_range outside 0 to kCatalogueSize - 1; a negative index becomes a huge
// value through the cast and throws too.
const std::string& Catalogue::get(int index) const { return texts_.at(static_cast<std::size_t>(index)); }

void Catalogue::set(int index, std::string text) { texts_.at(static_cast<std::size_t>(index)) = std::move(text); }

void Catalogue::reset_to_defaults() {
  // Indices with no English default hold a single blank, not the empty text.
  texts_.fill(" ");
  for (const text::DefaultText& entry : text::english_defaults()) {
    texts_[static_cast<std::size_t>(entry.index)] = entry.text;
  }
}

std::optional<std::filesystem::path> find_language_file(const std::filesystem::path& language_folder,
                                                        const std::string& language) {
  // A name that walks out of the folder is no language of ours.
  const bool plain_name = language.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  if (!plain_name) return std::nullopt;
  std::filesystem::path file = language_folder / (language + ".lng");
  std::error_code ec;
  // With an error code, a file whose status cannot be read counts as missing instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

void Catalogue::load(const std::filesystem::path& language_folder, std::string& language) {
  reset_to_defaults();
  if (const auto file = find_language_file(language_folder, language)) {
    apply_file(*file);
    return;
  }
  // The caller's language name is rewritten, so the settings then say English even when
  // English.lng is absent as well.
  language = kDefaultLanguage;
  if (const auto english = find_language_file(language_folder, kDefaultLanguage)) apply_file(*english);
}

void Catalogue::apply_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  apply_text(decode_language_file(bytes));
}

void Catalogue::apply_text(std::string_view text) {
  // Lines end in CR LF, LF or CR.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (auto entry = parse_language_line(text.substr(start, end - start))) {
      texts_[static_cast<std::size_t>(entry->index)] = std::move(entry->text);
    }
    if (end == text.size()) break;
    // A CR LF pair is skipped as one line end, a lone CR or LF as one; "a\r\nb" gives the lines
    // "a" and "b", and a final line end gives one last empty line, which parses to nothing.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

std::string row_error(const Catalogue& catalogue, int prefix_index, int row, int text_index) {
  return catalogue.get(prefix_index) + std::to_string(row) + catalogue.get(text_index);
}

}  // namespace brenvale
