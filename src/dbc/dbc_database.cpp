/*
 * Lookups over a parsed database, each a linear scan. Messages are found by identifier and
 * attribute definitions by name and object kind, and each lookup returns the first match or null.
 * An attribute's value is taken from the object's own list, searched from its end so the last
 * assignment wins, and otherwise from the definition's default. attribute_text turns an ENUM index
 * into its entry, and long_name prefers a non-empty text long-symbol attribute over the short
 * name.
 */
#include "dbc/dbc_database.h"

#include <cmath>

namespace brenvale::dbc {

const Message* Database::message_by_id(std::uint32_t id) const {
  for (const Message& message : messages) {
    if (message.id == id) return &message;
  }
  return nullptr;
}

const AttributeDefinition* Database::definition(std::string_view name, ObjectKind object) const {
  for (const AttributeDefinition& d : definitions) {
    if (d.object == object && d.name == name) return &d;
  }
  return nullptr;
}

std::optional<Value> attribute_value(const Database& db, ObjectKind object, const std::vector<Attribute>& own,
                                     std::string_view name) {
  // An object may be given an attribute more than once; the last value counts.
  for (auto a = own.rbegin(); a != own.rend(); ++a) {
    if (a->name == name) return a->value;
  }
  if (const AttributeDefinition* d = db.definition(name, object)) return d->default_value;
  return std::nullopt;
}

std::optional<std::string> attribute_text(const Database& db, ObjectKind object, const std::vector<Attribute>& own,
                                          std::string_view name) {
  std::optional<Value> value = attribute_value(db, object, own, name);
  if (!value) return std::nullopt;
  if (value->is_text) return std::string(value->text);
  const AttributeDefinition* d = db.definition(name, object);
  if (d == nullptr || d->type != AttributeType::kEnum) return std::nullopt;
  const double index = value->number;
  // The test !(index >= 0) also refuses NaN. With entries {"Off", "On"}, 1.0 gives "On", while 1.5
  // and 2 give nothing.
  if (!(index >= 0) || index != std::floor(index) || index >= static_cast<double>(d->entries.size())) {
    return std::nullopt;
  }
  return std::string(d->entries[static_cast<std::size_t>(index)]);
}

namespace {

std::string_view own_text(const std::vector<Attribute>& own, std::string_view name, std::string_view fallback) {
  for (auto a = own.rbegin(); a != own.rend(); ++a) {
    // Only the last own assignment is looked at. If it is a number or an empty text, the fallback
    // is used even when an earlier assignment held a name, and no definition default is consulted.
    if (a->name == name) return a->value.is_text && !a->value.text.empty() ? std::string_view(a->value.text) : fallback;
  }
  return fallback;
}

}  // namespace

std::string_view long_name(const Message& message) {
  return own_text(message.attributes, "SystemMessageLongSymbol", message.name);
}

std::string_view long_name(const Signal& signal) {
  return own_text(signal.attributes, "SystemSignalLongSymbol", signal.name);
}

}  // namespace brenvale::dbc
