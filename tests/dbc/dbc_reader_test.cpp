/*
 * Tests the DBC reader, both on the engine fixture through read_dbc_file and on small inline texts
 * through parse_dbc under the name "t.dbc". engine() reads the fixture once and every fixture test
 * shares that Database, while message_named and signal_named find entries by name. Those lookups
 * record a failure and return empty objects when nothing matches, so a test keeps running and
 * reports each mismatch. The tests cover messages, signals, comments, value descriptions and
 * attribute defaults, warnings and their bound, encodings, errors with line and column, numbers
 * beyond a double, long names, locale independence and the file size bound.
 */
#include <cmath>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"
#include "support/temp_dir.h"

namespace brenvale::dbc {
namespace {

const std::string kEngine = BRENVALE_FIXTURES "/dbc/engine.dbc";

const Database& engine() {
  // A static local: the fixture is read on the first call only, and a failed read records a
  // nonfatal failure and leaves an empty Database, so later tests fail on missing content instead
  // of crashing.
  static const Database db = [] {
    Result<Database> read = read_dbc_file(kEngine);
    if (!read) ADD_FAILURE() << read.error().message;
    return read ? std::move(*read) : Database{};
  }();
  return db;
}

const Message& message_named(const Database& db, std::string_view name) {
  for (const Message& m : db.messages) {
    if (m.name == name) return m;
  }
  // Returning an empty static Message keeps the returned reference valid, so the caller's EXPECTs
  // still run and report their own mismatches.
  ADD_FAILURE() << "no message " << name;
  static const Message none;
  return none;
}

const Signal& signal_named(const Database& db, std::string_view message, std::string_view name) {
  for (const Signal& s : message_named(db, message).signals) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no signal " << message << "." << name;
  static const Signal none;
  return none;
}

std::string joined(const std::vector<std::string_view>& names) {
  std::string text;
  // Joins with commas and no spaces, in the form the receivers column of the cases uses, such as
  // "Gauge,Gateway".
  for (const std::string_view n : names) (text += text.empty() ? "" : ",") += n;
  return text;
}

TEST(DbcReader, ReadsTheMessagesOfTheFixture) {
  struct Case {
    const char* name;
    std::uint32_t id;
    std::uint32_t size;
    const char* sender;
    std::size_t signals;
    const char* comment;
  };
  // Cases are listed in file order and compared to messages[i], so the reader must keep the
  // messages in the order the file gives them.
  const Case cases[] = {
      {"EEC1", 0x8CF00400, 8, "Engine", 4, "Electronic Engine Controller 1"},
      {"ET1", 0x98FEEE00, 8, "Engine", 2, ""},
      {"PropA_Gauge", 0x98EF2180, 8, "Gateway", 3, ""},
      {"DM1", 0x98FECA00, 20, "Engine", 4, ""},
      {"PropB_Motor", 0x99FF1080, 8, "Gateway", 3, ""},
      {"Diagnostic_Ext", 0x9CFF2033, 4, "Gateway", 1, ""},
      {"Status", 1024, 2, "Gateway", 1, ""},
  };
  const Database& db = engine();
  // The size is asserted first so that messages[i] below stays in range.
  ASSERT_EQ(db.messages.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Message& m = db.messages[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.name, c.name);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.size, c.size);
    EXPECT_EQ(m.sender, c.sender);
    EXPECT_EQ(m.signals.size(), c.signals);
    EXPECT_EQ(m.comment, c.comment);
  }
  EXPECT_EQ(db.version, "1.2");
  EXPECT_EQ(db.comment, "Engine and gauge network of the test bench");
  ASSERT_EQ(db.nodes.size(), 3u);
  EXPECT_EQ(db.nodes[0].name, "Engine");
  EXPECT_EQ(db.nodes[0].comment, "Engine control unit");
  EXPECT_EQ(db.nodes[2].name, "Gateway");
}

TEST(DbcReader, ReadsTheSignalsOfTheFixture) {
  struct Case {
    const char* message;
    const char* signal;
    std::uint32_t start_bit;
    std::uint32_t length;
    ByteOrder order;
    bool is_signed;
    double factor, offset, minimum, maximum;
    const char* unit;
    const char* receivers;
    Multiplexing multiplexing;
    std::uint32_t multiplex_value;
  };
  constexpr auto kLE = ByteOrder::kLittleEndian;
  constexpr auto kBE = ByteOrder::kBigEndian;
  constexpr auto kNo = Multiplexing::kNone;
  // The ranges follow from factor and length: EngSpeed 64255 × 0.125 = 8031.875, EngOilTemp 64255
  // × 0.03125 − 273 = 1734.96875, and signed 16-bit MotorCurrent −32768 × 0.01 = −327.68 to 32767
  // × 0.01 = 327.67. Brightness and Volume share bit 8 under multiplex values 1 and 2.
  const Case cases[] = {
      {"EEC1", "EngTorqueMode", 0, 4, kLE, false, 1, 0, 0, 15, "", "Gauge", kNo, 0},
      {"EEC1", "ActualEngPercentTorque", 16, 8, kLE, false, 1, -125, -125, 125, "%", "Gauge,Gateway", kNo, 0},
      {"EEC1", "EngSpeed", 24, 16, kLE, false, 0.125, 0, 0, 8031.875, "rpm", "Gauge,Gateway", kNo, 0},
      {"EEC1", "EngStarterMode", 48, 4, kLE, false, 1, 0, 0, 15, "", "", kNo, 0},
      {"ET1", "EngOilTemp", 16, 16, kLE, false, 0.03125, -273, -273, 1734.96875, "degC", "Gauge", kNo, 0},
      {"PropA_Gauge", "Page", 0, 8, kLE, false, 1, 0, 0, 255, "", "Gauge", Multiplexing::kMultiplexor, 0},
      {"PropA_Gauge", "Brightness", 8, 8, kLE, false, 0.4, 0, 0, 100, "%", "Gauge", Multiplexing::kMultiplexed, 1},
      {"PropA_Gauge", "Volume", 8, 8, kLE, false, 0.4, 0, 0, 100, "%", "Gauge", Multiplexing::kMultiplexed, 2},
      {"DM1", "OccurrenceCount3", 144, 7, kLE, false, 1, 0, 0, 126, "", "Gauge", kNo, 0},
      {"PropB_Motor", "MotorCurrent", 7, 16, kBE, true, 0.01, 0, -327.68, 327.67, "A", "Engine", kNo, 0},
      {"PropB_Motor", "MotorVoltage", 23, 12, kBE, false, 0.05, -10, -10, 194.75, "V", "Engine", kNo, 0},
      {"Status", "Alive", 0, 1, kLE, false, 1, 0, 0, 1, "", "Engine,Gauge", kNo, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + "." + c.signal);
    const Signal& s = signal_named(engine(), c.message, c.signal);
    EXPECT_EQ(s.start_bit, c.start_bit);
    EXPECT_EQ(s.length, c.length);
    EXPECT_EQ(s.byte_order, c.order);
    EXPECT_EQ(s.is_signed, c.is_signed);
    // The doubles are compared exactly, so the reader must turn text such as 0.4 into the same
    // double as the literal in the case.
    EXPECT_EQ(s.factor, c.factor);
    EXPECT_EQ(s.offset, c.offset);
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
    EXPECT_EQ(s.unit, c.unit);
    // The receivers are joined for comparison, so "" means a signal with no receivers.
    EXPECT_EQ(joined(s.receivers), c.receivers);
    EXPECT_EQ(s.multiplexing, c.multiplexing);
    EXPECT_EQ(s.multiplex_value, c.multiplex_value);
  }
}

TEST(DbcReader, ReadsCommentsAndValueDescriptions) {
  const Database& db = engine();
  // The comment keeps its line break, and an escaped quote in the file reads as a plain quote.
  EXPECT_EQ(signal_named(db, "EEC1", "EngSpeed").comment,
            "Actual engine speed, calculated over\na minimum crankshaft angle of 720 degrees divided by the number "
            "of cylinders \"(PGN 61444)\"");
  const std::vector<ValueDescription>& mode = signal_named(db, "EEC1", "EngStarterMode").values;
  ASSERT_EQ(mode.size(), 4u);
  EXPECT_EQ(mode[1].value, 1);
  EXPECT_EQ(mode[1].text, "starter active, gear not engaged");
  EXPECT_EQ(mode[3].value, 15);
  EXPECT_EQ(mode[3].text, "not available");
  EXPECT_EQ(signal_named(db, "PropB_Motor", "MotorState").values.size(), 4u);
  EXPECT_TRUE(signal_named(db, "EEC1", "EngSpeed").values.empty());
  // The fixture defines one value table, OnOff; its third entry has the value 3.
  ASSERT_EQ(db.value_tables.size(), 1u);
  EXPECT_EQ(db.value_tables[0].name, "OnOff");
  ASSERT_EQ(db.value_tables[0].descriptions.size(), 3u);
  EXPECT_EQ(db.value_tables[0].descriptions[2].value, 3);
  EXPECT_EQ(db.value_tables[0].descriptions[2].text, "Not available");
}

TEST(DbcReader, GivesEachObjectItsAttributeOrTheDefault) {
  const Database& db = engine();
  struct Case {
    const char* what;
    ObjectKind kind;
    const std::vector<Attribute>& own;
    const char* name;
    std::optional<double> number;
    std::optional<std::string> text;
  };
  const Message& eec1 = message_named(db, "EEC1");
  const Message& status = message_named(db, "Status");
  const Message& diagnostic = message_named(db, "Diagnostic_Ext");
  // Each case holds a reference to an attribute vector inside db, which stays valid because
  // engine() returns a static Database.
  const Case cases[] = {
      {"network, own", ObjectKind::kNetwork, db.attributes, "BusType", {}, "J1939 CAN"},
      {"node, own HEX", ObjectKind::kNode, db.nodes[0].attributes, "NmStationAddress", 0, {}},
      {"node, default HEX", ObjectKind::kNode, db.nodes[1].attributes, "NmStationAddress", 254, {}},
      {"message, own INT", ObjectKind::kMessage, eec1.attributes, "GenMsgCycleTime", 20, {}},
      {"message, default INT", ObjectKind::kMessage, status.attributes, "GenMsgCycleTime", 0, {}},
      // The enumeration lists J1939PG second and ExtendedCAN third.
      {"message, ENUM by index", ObjectKind::kMessage, eec1.attributes, "VFrameFormat", 1, "J1939PG"},
      {"message, ENUM index 0", ObjectKind::kMessage, status.attributes, "VFrameFormat", 0, "StandardCAN"},
      {"message, ENUM default by name", ObjectKind::kMessage, diagnostic.attributes, "VFrameFormat", {}, "ExtendedCAN"},
      {"signal, own INT", ObjectKind::kSignal, signal_named(db, "EEC1", "EngSpeed").attributes, "SPN", 190, {}},
      {"signal, own FLOAT",
       ObjectKind::kSignal,
       signal_named(db, "ET1", "EngOilTemp").attributes,
       "GenSigStartValue",
       8736.5,
       {}},
      {"signal, default FLOAT",
       ObjectKind::kSignal,
       signal_named(db, "ET1", "EngCoolantTemp").attributes,
       "GenSigStartValue",
       0,
       {}},
      {"undefined",
       ObjectKind::kSignal,
       signal_named(db, "ET1", "EngCoolantTemp").attributes,
       "GenSigCycleTime",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Value> value = attribute_value(db, c.kind, c.own, c.name);
    // A value is expected exactly when the case gives a number or a text; the "undefined" case
    // gives neither, for an attribute the file does not define.
    ASSERT_EQ(value.has_value(), c.number.has_value() || c.text.has_value());
    // ENUM cases by index give both a number and the enumerator's name; the default given by name
    // has no number, so only its text is checked.
    if (c.number) {
      EXPECT_FALSE(value->is_text);
      EXPECT_EQ(value->number, *c.number);
    }
    // attribute_text is checked for every case, so for numeric attributes it must give nullopt.
    EXPECT_EQ(attribute_text(db, c.kind, c.own, c.name), c.text);
  }
  const AttributeDefinition* start = db.definition("GenSigStartValue", ObjectKind::kSignal);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->type, AttributeType::kFloat);
  EXPECT_EQ(start->minimum, -1e9);
  EXPECT_EQ(start->maximum, 1e9);
}

TEST(DbcReader, WarnsAboutWhatItSkips) {
  // Each warning carries the path and line of the skipped statement, in file order.
  EXPECT_EQ(engine().warnings, (std::vector<std::string>{kEngine + ":52: BO_TX_BU_ is not read; skipped",
                                                         kEngine + ":87: SIG_VALTYPE_ is not read; skipped"}));

  struct Case {
    const char* text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"BO_ 1 A: 8 X\nSIG_GROUP_ 1 G 1 : S;\nBO_ 2 B: 8 X\n", {"t.dbc:2: SIG_GROUP_ is not read; skipped"}},
      // Without its ';', a skipped statement ends where a line starts with a keyword.
      {"EV_ E: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 X\nBO_ 2 B: 8 X\n", {"t.dbc:1: EV_ is not read; skipped"}},
      {"FOO bar baz;\nBO_ 2 B: 8 X\n", {"t.dbc:1: unknown keyword \"FOO\"; skipped"}},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n SG_ S : 8|8@1+ (1,0) [0|1] \"\" X\n",
       {"t.dbc:3: message \"A\" has a second signal named \"S\"; comments, attributes and values that name it go to "
        "the first"}},
      {"CM_ BO_ 7 \"x\";", {"t.dbc:1: CM_ names message 7, which the file does not define; skipped"}},
      {"CM_ SG_ 7 S \"x\";", {"t.dbc:1: CM_ names signal \"S\" of message 7, which the file does not define; skipped"}},
      {"CM_ BU_ N \"x\";", {"t.dbc:1: CM_ names node \"N\", which BU_ does not list; skipped"}},
      {"CM_ EV_ E \"x\";", {"t.dbc:1: CM_ EV_ (an environment variable's comment) is not read; skipped"}},
      {"BA_ \"A\" BO_ 7 1;", {"t.dbc:1: BA_ names message 7, which the file does not define; skipped"}},
      {"BA_DEF_DEF_ \"A\" 1;",
       {"t.dbc:1: BA_DEF_DEF_ gives a default to attribute \"A\", which BA_DEF_ does not "
        "define; skipped"}},
      {"BA_DEF_ EV_ \"A\" INT 0 1;",
       {"t.dbc:1: BA_DEF_ EV_ (an environment variable's attribute) is not read; "
        "skipped"}},
      {"VAL_ 7 S 0 \"x\";", {"t.dbc:1: VAL_ names signal \"S\" of message 7, which the file does not define; skipped"}},
      {"VAL_ Env 0 \"x\";", {"t.dbc:1: VAL_ of an environment variable is not read; skipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case is parsed as a file of its own, so every case expects only its own warnings.
    const Result<Database> db = parse_dbc(c.text, "t.dbc");
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_EQ(db->warnings, c.warnings);
  }
}

// Comments, attributes and values find their signal by name in a message of a few signals and
// in one of many alike; of two signals of one name, the first.
TEST(DbcReader, FindsSignalsByNameInMessagesSmallAndLarge) {
  // The counts run from a few signals up to 40, with 31, 32 and 33 side by side; each count must
  // attach the comments, values and attributes in the same way.
  for (const int count : {3, 31, 32, 33, 40}) {
    SCOPED_TRACE(count);
    std::string text = "BO_ 1 A: 8 X\n";
    for (int i = 0; i < count; ++i) text += " SG_ S" + std::to_string(i) + " : 0|1@1+ (1,0) [0|1] \"\" X\n";
    // A second S1 goes at index count, after S0 to S(count−1), so it is the duplicate and
    // signals[1] is the first S1.
    text += " SG_ S1 : 1|1@1+ (1,0) [0|1] \"\" X\n";
    const std::string last = "S" + std::to_string(count - 1);
    text += "CM_ SG_ 1 S1 \"first\";\nCM_ SG_ 1 " + last + " \"last\";\nVAL_ 1 " + last + " 1 \"on\";\n";
    // S<count> names no signal, since the names run S0 to S(count−1) plus the second S1, so its
    // comment is skipped with a warning.
    text += "BA_DEF_ SG_ \"SPN\" INT 0 524287;\nBA_ \"SPN\" SG_ 1 S1 91;\nCM_ SG_ 1 S" + std::to_string(count) +
            " \"none\";\n";
    const Result<Database> db = parse_dbc(text, "t.dbc");
    ASSERT_TRUE(db) << db.error().message;
    const std::vector<Signal>& signals = db->messages[0].signals;
    ASSERT_EQ(signals.size(), static_cast<std::size_t>(count + 1));
    EXPECT_EQ(signals[1].comment, "first");
    EXPECT_EQ(signals[1].attributes.size(), 1u);
    EXPECT_EQ(signals[count - 1].comment, "last");
    EXPECT_EQ(signals[count - 1].values.size(), 1u);
    // The duplicate S1 receives nothing: the comment and attribute that name S1 go to the first
    // S1.
    EXPECT_EQ(signals[count].comment, "");
    EXPECT_TRUE(signals[count].attributes.empty());
    EXPECT_EQ(db->warnings, (std::vector<std::string>{"t.dbc:" + std::to_string(count + 2) +
                                                          ": message \"A\" has a second signal named \"S1\"; comments, "
                                                          "attributes and values that name it go to the first",
                                                      "t.dbc:" + std::to_string(count + 8) + ": CM_ names signal \"S" +
                                                          std::to_string(count) +
                                                          "\" of message 1, which the file does not define; skipped"}));
  }
}

TEST(DbcReader, CountsTheWarningsBeyondItsBound) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "SIG_GROUP_ 1 G 1 : S;\n";
  const Result<Database> db = parse_dbc(text, "t.dbc");
  ASSERT_TRUE(db);
  ASSERT_EQ(db->warnings.size(), kMaxWarnings + 1);
  EXPECT_EQ(db->warnings[kMaxWarnings - 1], "t.dbc:100: SIG_GROUP_ is not read; skipped");
  EXPECT_EQ(db->warnings.back(), "t.dbc: 900 more warnings");
}

// Windows editors write their code page as often as UTF-8: names, units and comments come out
// as UTF-8 either way, and an error's column counts characters, as an editor shows them.
TEST(DbcReader, ReadsUtf8AndWindows1252Alike) {
  const std::string body = "BO_ 1 A: 8 X\n SG_ T : 0|8@1+ (1,0) [0|1] \"°C\" X\nCM_ BO_ 1 \"€ 5 – ok\";\n";
  struct Case {
    const char* name;
    std::string text;
  };
  // The same text as body, written with single-byte Windows-1252 characters.
  const std::string cp1252 =
      "BO_ 1 A: 8 X\n SG_ T : 0|8@1+ (1,0) [0|1] \"\xB0"
      "C\" X\nCM_ BO_ 1 \"\x80 5 \x96 ok\";\n";
  const Case cases[] = {
      {"UTF-8", body},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + body},
      {"Windows-1252", cp1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Database> db = parse_dbc(c.text, "t.dbc");
    ASSERT_TRUE(db) << db.error().message;
    // The streamed warnings[0] is only evaluated when the expectation fails, that is when warnings
    // is not empty, so the index is in range.
    EXPECT_TRUE(db->warnings.empty()) << db->warnings[0];
    ASSERT_EQ(db->messages.size(), 1u);
    EXPECT_EQ(db->messages[0].signals[0].unit, "°C");
    EXPECT_EQ(db->messages[0].comment, "€ 5 – ok");
  }
  // A byte-order mark says UTF-8: a stray byte is replaced, not read as Windows-1252.
  const Result<Database> marked = parse_dbc("\xEF\xBB\xBF" + cp1252, "t.dbc");
  // A byte-order mark forces UTF-8, so the lone single byte is replaced with U+FFFD and the unit
  // reads as the replacement character followed by C.
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_EQ(marked->messages[0].signals[0].unit, "\uFFFDC");
  // The ';' stands in column 17 of `BA_DEF_DEF_ "é" ;`, one byte a character in Windows-1252,
  // two bytes for the é in UTF-8.
  for (const std::string text : {"BA_DEF_DEF_ \"é\" ;", "BA_DEF_DEF_ \"\xE9\" ;",
                                 "\xEF\xBB\xBF"
                                 "BA_DEF_DEF_ \"é\" ;"}) {
    // In `BA_DEF_DEF_ "é" ;`, the name takes 11 columns, then the space, the quote, é at 14, the
    // quote, the space and ';' at 17; columns count characters, so neither the two-byte é nor the
    // byte-order mark moves it.
    const Result<Database> db = parse_dbc(text, "t.dbc");
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().message, "t.dbc:1:17: expected the default value (a number or a string), found \";\"");
  }
}

TEST(DbcReader, RefusesWhatBreaksTheFormatNamingLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns start at 1, and "BO_ x" puts x at column 5; 4294967296 is one more than the largest
  // 32-bit identifier.
  const Case cases[] = {
      {"BO_ x A: 8 X", "t.dbc:1:5: expected the message identifier (a number of at most 4294967295), found \"x\""},
      {"BO_ 4294967296 A: 8 X",
       "t.dbc:1:5: expected the message identifier (a number of at most 4294967295), found "
       "\"4294967296\""},
      {"BO_ 1 A 8 X", "t.dbc:1:9: expected ':', found \"8\""},
      {"BO_ 1 A: 8", "t.dbc:1:11: expected the sending node, found the end of the file"},
      {"BO_ 1 A: 8 X\nBO_ 1 B: 8 X", "t.dbc:2:5: message identifier 1 is used again (first on line 1)"},
      {" SG_ S : 0|8@1+ (1,0) [0|1] \"\" X",
       "t.dbc:1:2: a signal (SG_) stands only in the lines after its message "
       "(BO_)"},
      {"BO_ 1 A: 8 X\nCM_ \"c\";\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X",
       "t.dbc:3:2: a signal (SG_) stands only in the lines after its message (BO_)"},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@2+ (1,0) [0|1] \"\" X",
       "t.dbc:2:14: expected the byte order and sign (1+, 1-, 0+ or 0-), found \"2+\""},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1* (1,0) [0|1] \"\" X",
       "t.dbc:2:14: expected the byte order and sign (1+, 1-, 0+ or 0-), found \"1*\""},
      {"BO_ 1 A: 8 X\n SG_ S x3 : 0|8@1+ (1,0) [0|1] \"\" X",
       "t.dbc:2:8: expected ':' or a multiplexing mark (M, m<value> or m<value>M), found \"x3\""},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1;0) [0|1] \"\" X", "t.dbc:2:19: expected ',', found \";\""},
      // A decimal comma, as a German locale would write it, is no number.
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (0,5,0) [0|1] \"\" X", "t.dbc:2:21: expected ')', found \",\""},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1e999,0) [0|1] \"\" X", "t.dbc:2:18: the factor \"1e999\" is too large"},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (nan,0) [0|1] \"\" X", "t.dbc:2:18: expected the factor, found \"nan\""},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] rpm X", "t.dbc:2:29: expected the unit (a string), found \"rpm\""},
      {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"rpm X", "t.dbc:2:29: a string opened here has no closing quote"},
      {"CM_ BO_ 1 \"never closed;\nBO_ 2 B: 8 X\n", "t.dbc:1:11: a string opened here has no closing quote"},
      {"CM_ \"c\"\nBO_ 2 B: 8 X\n", "t.dbc:2:1: expected ';', found \"BO_\""},
      {"BA_DEF_ BO_ \"A\" REAL 0 1;",
       "t.dbc:1:13: attribute \"A\" has type \"REAL\"; the types are INT, HEX, FLOAT, "
       "STRING and ENUM"},
      {"BA_DEF_ XX_ \"A\" INT 0 1;", "t.dbc:1:9: expected BU_, BO_, SG_, EV_ or the attribute name, found \"XX_\""},
      {"BA_DEF_ BO_ \"A\" INT 0 1;\nBA_DEF_ BO_ \"A\" STRING;", "t.dbc:2:13: attribute \"A\" is defined twice"},
      {"BA_ \"A\" 1x;", "t.dbc:1:9: expected the attribute value (a number or a string), found \"1x\""},
      {"VAL_TABLE_ T 0 \"a\" 1;", "t.dbc:1:21: expected the text of the value, found \";\""},
      {"BU_: A B A", "t.dbc:1:10: node \"A\" is listed twice"},
      {"; BO_ 1 A: 8 X", "t.dbc:1:1: expected a keyword such as BO_ or SG_, found \";\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Database> db = parse_dbc(c.text, "t.dbc");
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().message, c.error);
  }
}

TEST(DbcReader, ReadsTheFormsRealFilesUse) {
  // CR LF line ends, the sign apart from the byte order, a signed big-endian signal, m3M,
  // escaped quotes, a range beyond a double (a signal of thousands of bits), a tiny exponent.
  const char* text =
      "VERSION \"\"\r\nNS_ :\r\n\tCM_\r\n\tBA_\r\n\r\nBS_: 500 : 1,2\r\nBU_: A Vector__XXX\r\n"
      "BO_ 2147483648 M: 1728 A\r\n"
      " SG_ S m3M : 7|12@0 - (+0.5,-1E+003) [-1E+500|4.4462416477094E+481] \"\\\"q\\\"\" A, Vector__XXX\r\n"
      " SG_ T : 12|4@1+ (1E-400,0) [0|0] \"\"\r\n";
  // The CR LF line ends, the leading '+' of +0.5, the sign standing apart from the byte order and
  // the NS_ and BS_ sections all parse without an error or a warning.
  const Result<Database> db = parse_dbc(text, "t.dbc");
  ASSERT_TRUE(db) << db.error().message;
  EXPECT_TRUE(db->warnings.empty());
  ASSERT_EQ(db->nodes.size(), 1u);
  ASSERT_EQ(db->messages.size(), 1u);
  const Message& m = db->messages[0];
  EXPECT_EQ(m.size, 1728u);
  ASSERT_EQ(m.signals.size(), 2u);
  const Signal& s = m.signals[0];
  EXPECT_EQ(s.multiplexing, Multiplexing::kMultiplexedMultiplexor);
  EXPECT_EQ(s.multiplex_value, 3u);
  EXPECT_EQ(s.byte_order, ByteOrder::kBigEndian);
  EXPECT_TRUE(s.is_signed);
  EXPECT_EQ(s.factor, 0.5);
  EXPECT_EQ(s.offset, -1000);
  // −1E+500 and 4.4e481 lie beyond a double's range, so the range reads as minus and plus infinity
  // rather than failing.
  EXPECT_EQ(s.minimum, -HUGE_VAL);
  EXPECT_EQ(s.maximum, HUGE_VAL);
  EXPECT_EQ(s.unit, "\"q\"");
  // Vector__XXX does not count as a receiver, and it does not count as a node either: nodes holds
  // A alone.
  EXPECT_EQ(s.receivers, std::vector<std::string_view>{"A"});
  // 1E-400 is below the smallest double and reads as 0.
  EXPECT_EQ(m.signals[1].factor, 0);
  EXPECT_TRUE(m.signals[1].receivers.empty());
}

// Numbers beyond a double written out in full: tiny ones are 0, large ones infinite in a range
// and refused as a factor.
TEST(DbcReader, ReadsNumbersBeyondADoubleByTheirSize) {
  const std::string zeros(400, '0');
  struct Case {
    std::string factor, minimum, maximum;
    double read_factor, read_minimum, read_maximum;
  };
  // The digits and the exponent are taken together: "1" + 400 zeros + "e-350" is 1e400 × 1e−350 =
  // 1e50, and "0." + 400 zeros + "1e500" is 1e−401 × 1e500 = 1e99; a bare 400-digit fraction reads
  // as 0.
  const Case cases[] = {
      {"0." + zeros + "1", "-1" + zeros, "1" + zeros + ".5", 0, -HUGE_VAL, HUGE_VAL},
      {"1E-400", "-0.00" + zeros + "7e3", "1e+400", 0, 0, HUGE_VAL},
      {"0.1e-99999999999999999999", "1" + zeros + "e-350", "0." + zeros + "1e500", 0, 1e50, 1e99},
  };
  for (const Case& c : cases) {
    const Result<Database> db = parse_dbc(
        "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (" + c.factor + ",0) [" + c.minimum + "|" + c.maximum + "] \"\" X\n", "t.dbc");
    ASSERT_TRUE(db) << db.error().message;
    const Signal& s = db->messages[0].signals[0];
    EXPECT_EQ(s.factor, c.read_factor);
    EXPECT_EQ(s.minimum, c.read_minimum);
    EXPECT_EQ(s.maximum, c.read_maximum);
  }
  const Result<Database> large = parse_dbc("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1" + zeros + ",0) [0|1] \"\" X\n", "t.dbc");
  ASSERT_FALSE(large);
  // A range may go infinite but a factor may not; the message shows the first 60 characters ("1"
  // and 59 zeros), then "..." and the length, 401 bytes.
  EXPECT_EQ(large.error().message,
            "t.dbc:2:18: the factor \"1" + std::string(59, '0') + "\"... (401 bytes) is too large");
}

TEST(DbcReader, NamesMessagesAndSignalsInFull) {
  const Result<Database> db = parse_dbc(
      "BO_ 2364539904 EEC1: 8 X\n SG_ Engine_Requested_Speed_Control_C : 0|2@1+ (1,0) [0|3] \"\" X\n"
      " SG_ Short : 2|2@1+ (1,0) [0|3] \"\" X\n"
      "BA_DEF_ SG_ \"SystemSignalLongSymbol\" STRING;\nBA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING;\n"
      "BA_ \"SystemSignalLongSymbol\" SG_ 2364539904 Engine_Requested_Speed_Control_C "
      "\"Engine Requested Speed Control Conditions\";\n"
      "BA_ \"SystemMessageLongSymbol\" BO_ 2364539904 \"Electronic Engine Controller 1\";\n",
      "t.dbc");
  ASSERT_TRUE(db) << db.error().message;
  // long_name gives the SystemMessageLongSymbol or SystemSignalLongSymbol value when one is set,
  // and otherwise the short name, as for Short; name keeps the short name.
  EXPECT_EQ(long_name(db->messages[0]), "Electronic Engine Controller 1");
  EXPECT_EQ(long_name(db->messages[0].signals[0]), "Engine Requested Speed Control Conditions");
  EXPECT_EQ(long_name(db->messages[0].signals[1]), "Short");
  EXPECT_EQ(db->messages[0].signals[0].name, "Engine_Requested_Speed_Control_C");
}

// Numbers never follow the process's locale, even one that writes 0,125.
TEST(DbcReader, ReadsNumbersAloneFromTheLocale) {
  // A numpunct facet whose decimal point is a comma, so any locale-dependent number parsing would
  // read "0.125" wrongly.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The global locale is swapped and then restored right after parsing, before any ASSERT can
  // return early, so the comma locale never reaches other tests.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
  const Result<Database> db =
      parse_dbc("BO_ 1 A: 8 X\n SG_ S : 0|16@1+ (0.125,-0.5) [-0.5|8191.375] \"\" X\n", "t.dbc");
  std::locale::global(before);
  ASSERT_TRUE(db) << db.error().message;
  EXPECT_EQ(db->messages[0].signals[0].factor, 0.125);
  EXPECT_EQ(db->messages[0].signals[0].offset, -0.5);
  EXPECT_EQ(db->messages[0].signals[0].maximum, 8191.375);
}

TEST(DbcReader, RefusesAFileBeyondItsBoundOrMissing) {
  testing::TempDir dir;
  const std::filesystem::path big = dir / "big.dbc";
  testing::write_text(big, "");
  // One byte over the bound; the message below puts the bound at 33554432 bytes, so the size is
  // checked before the contents are read.
  std::filesystem::resize_file(big, kMaxDbcFileBytes + 1);  // sparse: costs no disk
  const Result<Database> too_large = read_dbc_file(big);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, big.string() +
                                           ": cannot be read: it holds 33554433 bytes, more than the "
                                           "33554432 bytes such a file may hold");
  const Result<Database> missing = read_dbc_file(dir / "none.dbc");
  ASSERT_FALSE(missing);
  // The reason comes from the system's error text, so this expectation depends on that wording.
  EXPECT_EQ(missing.error().message, (dir / "none.dbc").string() + ": cannot be read: No such file or directory");
}

}  // namespace
}  // namespace brenvale::dbc
