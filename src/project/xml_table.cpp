/*
 * Reads and writes the XML table files through pugixml. load_xml_file reads the bounded file into
 * a buffer from pugixml's allocator, which the document takes over and parses in place. Only when
 * that parse fails or finds no root is the file read again and passed to parse_xml_text, whose
 * error turns the parser's byte offset into a line and column. attribute, child_text,
 * element_children and RowAttributes read nodes of a loaded document; RowAttributes keeps pointers
 * to pugixml's name and value strings, so the document must outlive it. XmlWriter puts the root
 * element first and the version comment after it, appends rows under the root, and saves the raw
 * serialization through an atomic replacement.
 */
#include "project/xml_table.h"

#include <array>
#include <cstring>
#include <sstream>
#include <utility>

#include "project/atomic_file.h"
#include "project/input_file.h"
#include "text/quoted_value.h"

namespace brenvale {

namespace {

// pugixml reports a byte offset; users look for a line and a column.
std::string position_of(std::string_view text, std::ptrdiff_t offset) {
  // The offset is clamped to the range 0 to text.size(), so the loop below never reads past the
  // text.
  if (offset < 0) offset = 0;
  if (static_cast<std::size_t>(offset) > text.size()) offset = static_cast<std::ptrdiff_t>(text.size());
  int line = 1;
  int column = 1;
  for (std::ptrdiff_t i = 0; i < offset; ++i) {
    if (text[static_cast<std::size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// The document lives on the heap behind a unique_ptr, so an XmlDocument moves as a single pointer
// when it is returned inside a Result.
XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}

// parse_default keeps no comment, declaration or processing-instruction nodes, so after a parse
// this is the first element.
pugi::xml_node XmlDocument::root() const { return doc_->first_child(); }

// Only document-level nodes are scanned; nested elements are never matched.
pugi::xml_node XmlDocument::element(const char* name) const {
  for (pugi::xml_node n : doc_->children()) {
    if (n.type() == pugi::node_element && std::string_view(n.name()) == name) return n;
  }
  return {};
}

Result<XmlDocument> parse_xml_text(std::string_view text, const std::string& name) {
  XmlDocument document;
  // load_buffer copies the text, so the caller's text is left unchanged and error positions refer
  // to it.
  const pugi::xml_parse_result parsed =
      document.doc().load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    return Error{name + ": " + position_of(text, parsed.offset) + ": " + parsed.description()};
  }
  // A parse that reports success but leaves no node is still refused, so callers can use root()
  // without checking it.
  if (!document.root()) {
    return Error{name + ": the file holds no XML element"};
  }
  return document;
}

Result<XmlDocument> load_xml_file(const std::filesystem::path& path) {
  Result<InputFile> file = InputFile::open(path, kMaxTableFileBytes);
  if (!file) return file.error();
  // The text is read straight into a buffer that the document takes over and parses in place,
  // so that a large table is copied once, not three times.
  struct Buffer {
    char* data = nullptr;
    std::size_t size = 0;
    ~Buffer() {
      if (data) pugi::get_memory_deallocation_function()(data);
    }
  } buffer;
  // The memory comes from pugixml's allocation function because load_buffer_inplace_own later
  // releases it with the matching deallocation function.
  buffer.data = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<std::size_t>(file->size()) + 1));
  if (!buffer.data) return Error{path.string() + ": cannot be read: not enough memory"};
  // read_whole fills buffer.size, and that length is what the parse below covers.
  if (Status s = file->read_whole(path, buffer.data, buffer.size); !s) return s.error();

  XmlDocument document;
  // From here the document owns text and frees it whether or not the parse succeeds, so Buffer
  // must no longer hold it.
  char* const text = std::exchange(buffer.data, nullptr);
  const pugi::xml_parse_result parsed =
      document.doc().load_buffer_inplace_own(text, buffer.size, pugi::parse_default, pugi::encoding_auto);
  if (parsed && document.root()) return document;
  // The parse changed the text in place; the message needs it as stored, so read it again
  // (only on this rare path) and let the copying parse give the error.
  Result<std::string> stored = read_input_file(path, kMaxTableFileBytes);
  if (!stored) return stored.error();
  return parse_xml_text(*stored, path.string());
}

// A present attribute with an empty value gives "" rather than nullopt.
std::optional<std::string> attribute(pugi::xml_node node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::optional<std::string> child_text(pugi::xml_node node, const char* name) {
  const pugi::xml_node child = node.child(name);
  if (!child) return std::nullopt;
  // An element with no text gives "".
  return std::string(child.text().get());
}

std::vector<pugi::xml_node> element_children(pugi::xml_node parent, std::size_t limit) {
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node child : parent.children()) {
    // The limit is checked before each node, so a limit of 0 gives an empty vector and the loop
    // stops as soon as limit elements are held.
    if (elements.size() >= limit) break;
    if (child.type() == pugi::node_element) elements.push_back(child);
  }
  return elements;
}

// Up to kInline (16) attributes go into the inline array. A longer row copies those 16 into more_
// and appends the rest, so lookups always walk one contiguous range. A row of 20 attributes ends
// with 20 entries in more_ and begin_ pointing into it. Because begin_ points into the object's
// own storage, copying is deleted.
RowAttributes::RowAttributes(pugi::xml_node row) {
  std::size_t count = 0;
  pugi::xml_attribute a = row.first_attribute();
  for (; a && count < kInline; a = a.next_attribute()) inline_[count++] = {a.name(), a.value()};
  // A null attribute here means every attribute fit inline.
  if (!a) {
    begin_ = inline_.data();
    end_ = begin_ + count;
    return;
  }
  more_.assign(inline_.begin(), inline_.end());
  for (; a; a = a.next_attribute()) more_.push_back({a.name(), a.value()});
  begin_ = more_.data();
  end_ = begin_ + more_.size();
}

Error missing_attribute(const std::filesystem::path& path, int row, const char* name) {
  return Error{path.string() + ": row " + std::to_string(row) + " has no attribute " + name};
}

Error not_a_number(const std::filesystem::path& path, int row, const char* name, std::string_view text) {
  return Error{path.string() + ": row " + std::to_string(row) + ": " + name + " " + quoted_value(text) +
               " is not a number"};
}

XmlWriter::XmlWriter(const char* root_name) {
  root_ = doc_.append_child(root_name);
  // The root is appended before the comment, so the comment follows it at document level and
  // root() on a reloaded file still finds the root first.
  doc_.append_child(pugi::node_comment).set_value(kVersionComment);
}

pugi::xml_node XmlWriter::add_row(Attributes attributes) {
  pugi::xml_node row = root_.append_child("row");
  for (const auto& [name, value] : attributes) {
    // The value is copied into a std::string because set_value needs a NUL-terminated string,
    // which a string_view does not guarantee.
    row.append_attribute(name).set_value(std::string(value).c_str());
  }
  return row;
}

pugi::xml_node XmlWriter::add_text_element(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node element = parent.append_child(name);
  // Empty text adds no text node, so the element is written empty.
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
  return element;
}

std::string XmlWriter::text() const {
  std::ostringstream out;
  doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// The whole text is built before anything is written.
Status XmlWriter::save(const std::filesystem::path& path) const { return write_file_atomic(path, text()); }

}  // namespace brenvale
