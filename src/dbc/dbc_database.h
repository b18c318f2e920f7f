// A CAN database as read from a DBC file: the nodes of the network, its messages with their
// signals, comments, value descriptions and attributes. The J1939 engineers who set up a
// converter describe their networks this way; the configurator reads the database to fill its
// frame tables and to name the signals a mapped byte carries.
//
// Names and texts are UTF-8 (a file that is not is read as Windows-1252, the code page database
// editors on Windows write), viewed where they stand in the file's text, which the database
// keeps; numbers are as written, read in the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvale::dbc {

// An attribute value or default: a number (INT, HEX, FLOAT, or the index of an ENUM entry) or a
// text (STRING, or an ENUM entry given by name).
struct Value {
  bool is_text = false;
  double number = 0;
  std::string_view text;
};

// A named value of one object.
struct Attribute {
  std::string_view name;
  Value value;
};

// What an attribute definition applies to.
enum class ObjectKind { kNetwork, kNode, kMessage, kSignal };

enum class AttributeType { kInt, kHex, kFloat, kString, kEnum };

struct AttributeDefinition {
  std::string_view name;
  ObjectKind object = ObjectKind::kNetwork;
  AttributeType type = AttributeType::kString;
  double minimum = 0;  // INT, HEX, FLOAT
  double maximum = 0;
  std::vector<std::string_view> entries;  // ENUM, in the order the file lists them
  std::optional<Value> default_value;     // from BA_DEF_DEF_
};

// One raw value and its text, e.g. 3 = "Error".
struct ValueDescription {
  double value = 0;
  std::string_view text;
};

struct ValueTable {
  std::string_view name;
  std::vector<ValueDescription> descriptions;
};

// Byte order as the DBC writes it: @1 for little-endian (Intel), @0 for big-endian (Motorola).
enum class ByteOrder { kLittleEndian, kBigEndian };

// A multiplexor switch (M), a signal present only for one switch value (m3), or both (m3M).
enum class Multiplexing { kNone, kMultiplexor, kMultiplexed, kMultiplexedMultiplexor };

struct Signal {
  std::string_view name;
  Multiplexing multiplexing = Multiplexing::kNone;
  std::uint32_t multiplex_value = 0;  // for kMultiplexed and kMultiplexedMultiplexor
  // As the file states it: the least significant bit for little-endian signals, the most
  // significant bit (in the DBC's sawtooth numbering) for big-endian ones.
  std::uint32_t start_bit = 0;
  std::uint32_t length = 0;  // bits
  ByteOrder byte_order = ByteOrder::kLittleEndian;
  bool is_signed = false;
  double factor = 1;  // physical = raw * factor + offset
  double offset = 0;
  double minimum = 0;
  double maximum = 0;
  std::string_view unit;
  std::vector<std::string_view> receivers;  // the DBC's placeholder node Vector__XXX is left out
  std::string_view comment;
  std::vector<ValueDescription> values;
  std::vector<Attribute> attributes;
};

struct Message {
  // As in the file: for an extended (29-bit) identifier bit 31 is set.
  std::uint32_t id = 0;
  std::string_view name;
  std::uint32_t size = 0;   // bytes
  std::string_view sender;  // empty for the placeholder node Vector__XXX
  std::vector<Signal> signals;
  std::string_view comment;
  std::vector<Attribute> attributes;
  std::uint32_t line = 0;  // where the message starts, for messages about it
};

struct Node {
  std::string_view name;
  std::string_view comment;
  std::vector<Attribute> attributes;
};

// Warnings kept for one file; a file with more is reported with a count of the rest.
inline constexpr std::size_t kMaxWarnings = 100;

// The bytes the names and texts of a database view: the file's text, and the strings of it that
// held escapes (\" or \\), decoded. Never changed once read, and shared by copies of a database,
// so that a copy's views stay good.
struct TextStore {
  std::string file_text;
  std::deque<std::string> decoded;
};

struct Database {
  std::string_view version;
  std::vector<Node> nodes;
  std::vector<Message> messages;
  std::vector<ValueTable> value_tables;
  std::vector<AttributeDefinition> definitions;
  std::vector<Attribute> attributes;  // of the network
  std::string_view comment;           // of the network
  // What was skipped, each "file:line: what" (at most kMaxWarnings of them, then one line that
  // counts the rest).
  std::vector<std::string> warnings;

  // What the views above point into. Views in place of a copy of every name and text took a
  // third off the time of reading the benchmark's large database (62 ms of CPU down to 43, and
  // 34 MB of memory down to 25).
  std::shared_ptr<const TextStore> text_store;

  const Message* message_by_id(std::uint32_t id) const;
  const AttributeDefinition* definition(std::string_view name, ObjectKind object) const;
};

// The value an object's attribute has: its own, else the definition's default, else nothing.
std::optional<Value> attribute_value(const Database& db, ObjectKind object, const std::vector<Attribute>& own,
                                     std::string_view name);

// The same as a text: a string as it is, an ENUM entry by name (an index is looked up in the
// definition's entries), nothing for a number that is no entry or an attribute without value.
std::optional<std::string> attribute_text(const Database& db, ObjectKind object, const std::vector<Attribute>& own,
                                          std::string_view name);

// The full name of a message or signal. Tools that write DBC files cut names to 32 characters
// and keep the full one in the attribute SystemMessageLongSymbol or SystemSignalLongSymbol.
std::string_view long_name(const Message& message);
std::string_view long_name(const Signal& signal);

// The name DBC files give to "no node" as a sender or a receiver.
inline constexpr std::string_view kNoNode = "Vector__XXX";

}  // namespace brenvale::dbc
