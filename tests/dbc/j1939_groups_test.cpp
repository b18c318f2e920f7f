/*
 * Tests two J1939 helpers of the DBC reader. extended_id turns a DBC message identifier into a
 * 29-bit CAN identifier, or into nothing. is_parameter_group decides whether a parsed message is a
 * J1939 parameter group. The second test parses small DBC texts with parse_dbc. Each text adds
 * ProtocolType or VFrameFormat attributes to the same three messages, and the test checks each
 * message by its position in the parsed database.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"

namespace brenvale::dbc {
namespace {

// A DBC file marks an extended identifier with bit 31; the fields of the 29 bits are
// compiler/j1939_id's (tests/compiler/j1939_id_test.cpp).
TEST(J1939Groups, TakesThe29BitIdentifierOfExtendedMessages) {
  struct Case {
    std::uint32_t dbc_id;
    std::optional<std::uint32_t> id29;  // nothing: not a 29-bit identifier
  };
  // The cases pin down one rule: bit 31 must be set and bits 29 and 30 clear, and the result is
  // the low 29 bits. So 0x98FEEE00 gives 0x18FEEE00, 0x80000000 still gives an identifier of 0,
  // and 0xC0000000 (bit 30 too) and 0xA0000000 (bit 29) give nothing.
  const Case cases[] = {
      {0x8CF00400, 0x0CF00400},  // EEC1 from the engine
      {0x98FEEE00, 0x18FEEE00},  // ET1
      {0x98EF2180, 0x18EF2180},   {0x98EAFFF9, 0x18EAFFF9},   {0x99FF1080, 0x19FF1080},
      {0x9BEFFF01, 0x1BEFFF01},   {0x80000000, 0x00000000},    // TSC1 in canmatrix's J1939 database
      {0x9FFFFFFF, 0x1FFFFFFF},   {0x0CF00400, std::nullopt},  // bit 31 clear: a standard identifier
      {1024, std::nullopt},       {0xC0000000, std::nullopt},  // the DBC's home for signals of no message
      {0xA0000000, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbc_id);
    EXPECT_EQ(extended_id(c.dbc_id), c.id29);
  }
}

TEST(J1939Groups, FindsTheParameterGroupsByProtocolOrFrameFormatName) {
  // 2364539904 is 0x8CF00400 and 2566843904 is 0x98FEEE00, both extended, while 1024 is a standard
  // identifier; each case appends attributes to these three lines.
  const std::string messages =
      "BO_ 2364539904 EEC1: 8 X\n"
      "BO_ 2566843904 ET1: 8 X\n"
      "BO_ 1024 Std: 8 X\n";
  struct Case {
    const char* what;
    std::string text;
    bool eec1, et1;  // the standard message is never a parameter group
  };
  // ProtocolType is set for the whole database, either by BA_ or as the BA_DEF_DEF_ default.
  // VFrameFormat is set per message, and its index is looked up in the file's own ENUM list:
  // J1939PG is index 4 in the usual order and index 3 in the four-entry list. Index 1 past a
  // one-entry list matches nothing, and a later BA_ for the same message replaces an earlier one.
  const Case cases[] = {
      {"no J1939 attribute", messages, false, false},
      {"ProtocolType J1939", messages + "BA_DEF_ \"ProtocolType\" STRING;\nBA_ \"ProtocolType\" \"J1939\";\n", true,
       true},
      {"ProtocolType J1939 as the default",
       messages + "BA_DEF_ \"ProtocolType\" STRING;\nBA_DEF_DEF_ \"ProtocolType\" \"J1939\";\n", true, true},
      {"ProtocolType of another protocol",
       messages + "BA_DEF_ \"ProtocolType\" STRING;\nBA_ \"ProtocolType\" \"CAN\";\n", false, false},
      {"VFrameFormat in the usual order",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\","
                  "\"ExtendedCAN_FD\",\"J1939PG\";\nBA_ \"VFrameFormat\" BO_ 2364539904 4;\n"
                  "BA_ \"VFrameFormat\" BO_ 2566843904 1;\nBA_ \"VFrameFormat\" BO_ 1024 4;\n",
       true, false},
      // The same index 3 is J1939PG in one file and ExtendedCAN_FD in the other.
      {"VFrameFormat with J1939PG fourth",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                  "BA_ \"VFrameFormat\" BO_ 2364539904 3;\nBA_ \"VFrameFormat\" BO_ 2566843904 1;\n",
       true, false},
      {"VFrameFormat with J1939PG fifth, index 3",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\","
                  "\"ExtendedCAN_FD\",\"J1939PG\";\nBA_ \"VFrameFormat\" BO_ 2364539904 3;\n",
       false, false},
      {"VFrameFormat given by name",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"J1939PG\";\n"
                  "BA_ \"VFrameFormat\" BO_ 2566843904 \"J1939PG\";\n",
       false, true},
      {"VFrameFormat J1939PG as the default",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"J1939PG\",\"ExtendedCAN\";\nBA_DEF_DEF_ \"VFrameFormat\" "
                  "\"J1939PG\";\nBA_ \"VFrameFormat\" BO_ 2566843904 1;\n",
       true, false},
      {"VFrameFormat index beyond the entries",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"J1939PG\";\nBA_ \"VFrameFormat\" BO_ 2364539904 1;\n", false,
       false},
      {"the last value counts",
       messages + "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"ExtendedCAN\",\"J1939PG\";\n"
                  "BA_ \"VFrameFormat\" BO_ 2364539904 1;\nBA_ \"VFrameFormat\" BO_ 2364539904 0;\n"
                  "BA_ \"VFrameFormat\" BO_ 2566843904 0;\nBA_ \"VFrameFormat\" BO_ 2566843904 1;\n",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<Database> db = parse_dbc(c.text, "t.dbc");
    ASSERT_TRUE(db) << db.error().message;
    // Messages keep their file order, and the indices below rely on it: 0 is EEC1, 1 is ET1, 2 is
    // Std.
    ASSERT_EQ(db->messages.size(), 3u);
    EXPECT_EQ(is_parameter_group(*db, db->messages[0]), c.eec1);
    EXPECT_EQ(is_parameter_group(*db, db->messages[1]), c.et1);
    // Std is refused even where its VFrameFormat index names J1939PG, as in the usual-order case.
    EXPECT_FALSE(is_parameter_group(*db, db->messages[2]));
  }
}

}  // namespace
}  // namespace brenvale::dbc
