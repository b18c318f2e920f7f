#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/table_registry.h"
#include "project/xml_table.h"

namespace brenvale {
namespace {

const std::filesystem::path kExample = std::filesystem::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo";

std::vector<std::string> names_of(std::span<const char* const> names) { return {names.begin(), names.end()}; }

// The bundled example was written by the table windows: every file has the registered root, and
// every row (for ParGen.xml: the settings element list) has exactly the registered names in order.
TEST(TableRegistry, EveryExampleFileHoldsExactlyTheRegisteredNames) {
  for (const TableDescriptor& table : kTables) {
    SCOPED_TRACE(table.file);
    Result<XmlDocument> document = load_xml_file(table_path(kExample, table.table));
    ASSERT_TRUE(document) << document.error().message;
    const pugi::xml_node root = document->root();
    EXPECT_STREQ(root.name(), table.root);
    if (table.table == Table::kSettings) {
      std::vector<std::string> elements;
      for (const pugi::xml_node element : root.children()) elements.emplace_back(element.name());
      EXPECT_EQ(elements, names_of(table.attributes));
      continue;
    }
    int rows = 0;
    for (const pugi::xml_node row : root.children()) {
      std::vector<std::string> attributes;
      for (const pugi::xml_attribute a : row.attributes()) attributes.emplace_back(a.name());
      EXPECT_EQ(attributes, names_of(table.attributes)) << "row " << rows + 1;
      ++rows;
    }
    EXPECT_GT(rows, 0);
  }
}

TEST(TableRegistry, RowsReferToTheFramesTheyAreBuiltFrom) {
  struct Case {
    Table table;
    std::optional<Table> frames;
    const char* attribute;
  };
  // A transmit PDO and an SDO read object take their data from a received J1939 frame; a receive
  // PDO and an SDO write object give theirs to a transmitted one.
  const Case cases[] = {
      {Table::kSettings, std::nullopt, nullptr},
      {Table::kReceiveFrames, std::nullopt, nullptr},
      {Table::kTransmitFrames, std::nullopt, nullptr},
      {Table::kSdoRead, Table::kReceiveFrames, "NrPdo"},
      {Table::kSdoWrite, Table::kTransmitFrames, "NrPdo"},
      {Table::kTransmitPdos, Table::kReceiveFrames, "Frame_J1939"},
      {Table::kReceivePdos, Table::kTransmitFrames, "Frame_J1939"},
      {Table::kNodeGuard, std::nullopt, nullptr},
      {Table::kNodeGuardFrames, std::nullopt, nullptr},
      {Table::kSdoClient, std::nullopt, nullptr},
  };
  static_assert(std::size(cases) == kTableCount);
  for (const Case& c : cases) {
    const TableDescriptor& table = table_descriptor(c.table);
    SCOPED_TRACE(table.file);
    EXPECT_EQ(frames_of(c.table), c.frames);
    if (c.attribute == nullptr) {
      EXPECT_EQ(table.frame_attribute, nullptr);
      continue;
    }
    ASSERT_NE(table.frame_attribute, nullptr);
    EXPECT_STREQ(table.frame_attribute, c.attribute);
    // The example's references all name a frame of the linked file.
    Result<XmlDocument> frames = load_xml_file(table_path(kExample, *c.frames));
    Result<XmlDocument> rows = load_xml_file(table_path(kExample, c.table));
    ASSERT_TRUE(frames && rows);
    const auto frame_count = std::distance(frames->root().children().begin(), frames->root().children().end());
    for (const pugi::xml_node row : rows->root().children()) {
      const int frame = row.attribute(table.frame_attribute).as_int();
      EXPECT_GE(frame, 1);
      EXPECT_LE(frame, frame_count);
    }
  }
}

}  // namespace
}  // namespace brenvale
