// A value or the reason why there is none. Loaders and writers return this so that the caller
// (a window or the command line) decides how to show the reason; the core never shows it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brenvale {

// A table cell that the user left empty, in the words of the table's window: the catalogue
// indices of the window's title and of the column's header, the row counted from 1, and the
// table's file.
struct TableCell {
  int table_title = 0;
  int row = 0;
  int column_header = 0;
  std::string file;
};

struct Error {
  Error() = default;
  Error(std::string text, std::optional<TableCell> where = std::nullopt) : message(std::move(text)), cell(where) {}

  std::string message;
  std::optional<TableCell> cell;  // set when the reason is such a cell
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

// Several reasons as one, a line each, for callers that show a single message.
inline Error joined_errors(const std::vector<Error>& errors) {
  std::string message;
  for (const Error& error : errors) {
    if (!message.empty()) message += '\n';
    message += error.message;
  }
  return Error{message};
}

}  // namespace brenvale
