/*
 * Provides the Qt-free logic behind the language page and internet tab of the options window.
 * list_language_files collects offered files in a case-insensitive order. The page functions turn
 * that list's size and a page number into filled slots, page count and arrow visibility. The
 * catalogue helpers assemble the lines shown on the page. flag_picture picks an image per
 * language, and internet_checks derives which check boxes and buttons are enabled.
 */
#include "options/language_list.h"

#include <algorithm>

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// Folds only A to Z; other bytes, including those of UTF-8 letters, compare unchanged.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Gives a strict ordering for std::sort. Comparison ignores case first, and names that tie are
// ordered by plain bytes. For example, "Abc" sorts before "abc" because 'A' is 65 and 'a' is 97.
bool less_ignoring_case(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char x, char y) { return lower_ascii(x) < lower_ascii(y); });
  const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                    [](char x, char y) { return lower_ascii(x) < lower_ascii(y); });
  // Names equal but for letter case keep one fixed order.
  return less || (!greater && a < b);
}

// A text shorter than the suffix is never a match.
bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A language file the options window offers: a plain, writable file, not a link. A file that
// is not writable is how read-only files show on this platform.
bool is_offered_file(const fs::directory_entry& entry) {
  // The error_code overloads make a failing entry return false instead of throwing.
  std::error_code ec;
  if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) return false;
  const fs::perms perms = entry.status(ec).permissions();
  if (ec) return false;
  // Only the owner write bit decides.
  return (perms & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

std::vector<std::string> list_language_files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable folder gives an empty list rather than an error.
  fs::directory_iterator it(folder, ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // The name must keep something in front of the extension to name a language.
    if (name.size() <= 4 || !ends_with(name, kLanguageExtension)) continue;
    // Files that are links, not regular, or lack owner write permission are left out.
    if (is_offered_file(entry)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), less_ignoring_case);
  return names;
}

std::string language_of_file(const std::string& file_name) {
  // Removes the last four characters, so a twelve-character file name gives its first eight. Names
  // shorter than four give an empty string.
  return file_name.size() >= 4 ? file_name.substr(0, file_name.size() - 4) : std::string();
}

int language_page_count(std::size_t entries) {
  // Ceiling division: with n slots per page, n entries make 1 page, n + 1 make 2, and 0 make 0.
  return static_cast<int>((entries + kLanguagesPerPage - 1) / kLanguagesPerPage);
}

LanguagePage language_page(std::size_t entries, int page) {
  LanguagePage drawn;
  drawn.page = page;
  drawn.page_count = language_page_count(entries);
  // Arrow visibility compares the page with the first and the last page.
  drawn.prev_visible = page != 1;
  drawn.next_visible = page != drawn.page_count;
  for (int k = 0; k < kLanguagesPerPage; ++k) {
    // The entry for slot k on page p is n * (p - 1) + k. It is computed in long so a large page
    // number cannot overflow int. Slots past the list stay without an entry.
    const long entry = static_cast<long>(kLanguagesPerPage) * (page - 1) + k;
    if (entry >= 0 && static_cast<std::size_t>(entry) < entries)
      drawn.slot_entries[static_cast<std::size_t>(k)] = entry;
  }
  return drawn;
}

// Stays on the first page instead of going below 1.
int previous_language_page(int page) { return page - 1 >= 1 ? page - 1 : page; }

// Stays on the same page when no later page exists.
int next_language_page(int page, std::size_t entries) {
  return language_page_count(entries) >= page + 1 ? page + 1 : page;
}

// The catalogue pieces are interleaved with the numbers, giving a line of the form piece 194,
// page, piece 195, count.
std::string language_page_line(const Catalogue& catalogue, int page, int page_count) {
  return catalogue.get(194) + std::to_string(page) + catalogue.get(195) + std::to_string(page_count);
}

std::string selected_language_line(const Catalogue& catalogue, const std::string& language) {
  return catalogue.get(193) + language;
}

std::string language_question(const Catalogue& catalogue, const std::string& from, const std::string& to) {
  return catalogue.get(205) + from + catalogue.get(206) + to + catalogue.get(207);
}

// Tries "<language>.bmp" first, then kDefaultFlag in the same folder. If neither is a regular
// file, nothing is returned.
std::optional<fs::path> flag_picture(const fs::path& folder, const std::string& language) {
  std::error_code ec;
  const fs::path own = folder / (language + ".bmp");
  if (fs::is_regular_file(own, ec)) return own;
  const fs::path fallback = folder / kDefaultFlag;
  if (fs::is_regular_file(fallback, ec)) return fallback;
  return std::nullopt;
}

// The update box depends only on the internet tick. The check button needs both ticks, so
// unticking internet disables it even with update ticked.
InternetChecks internet_checks(bool enable_internet_ticked, bool enable_update_ticked) {
  InternetChecks checks;
  checks.update_enabled = enable_internet_ticked;
  checks.check_button_enabled = checks.update_enabled && enable_update_ticked;
  return checks;
}

}  // namespace brenvale
