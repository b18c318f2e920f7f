// The signals the dry run names for each PDO, SDO object and transmit frame, by the test
// database: the byte arithmetic of PDOs within transport windows, the message lookup by the
// compiled numbers, byte choices that do not follow each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbc/dbc_reader.h"
#include "dryrun/model_signals.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const fs::path kEngine = BRENVALE_FIXTURES "/dbc/engine.dbc";

dbc::Database engine() {
  Result<dbc::Database> db = dbc::read_dbc_file(kEngine);
  EXPECT_TRUE(db.ok()) << db.error().message;
  return db.ok() ? std::move(*db) : dbc::Database{};
}

ModelSdoObject object(std::uint32_t index, std::uint32_t size, std::array<std::uint32_t, 4> choices,
                      std::uint32_t frame) {
  ModelSdoObject o;
  o.index = index;
  o.size = size;
  o.choices = choices;
  o.frame = frame;
  return o;
}

// Receive frames: EEC1 (PGN 61444 from 0); DM1's transport window from message byte 16 on; EEC1
// from address 3, which the database describes from 0 only; PropB_Motor on data page 1 (the
// 18-bit PGN 0x1FF10) from 128; a group the database does not describe; a bank image's PGN
// typed beyond 18 bits, whose low bits are EEC1's. Transmit frames: ET1's
// identifier, and one of no message.
ConverterModel engine_converter() {
  ConverterModel m;
  m.node_id = 1;
  m.receive_frames = {{0xF004, 0, 0, 8},    {0xFECA, 0, 16, 4}, {0xF004, 3, 0, 8},
                      {0x1FF10, 128, 0, 8}, {0xFEF1, 0, 0, 8},  {0x4F004, 0, 0, 8}};
  m.transmit_frames = {{0x18FEEE00, false, true, false, 0}, {0x18FF0080, false, true, false, 0}};
  const auto tpdo = [](std::uint32_t cob_id, std::uint32_t dimension, std::uint32_t start, std::uint32_t frame) {
    return ModelTpdo{cob_id, dimension, start, frame, false, true, false, 0};
  };
  m.tpdos = {tpdo(0x185, 2, 4, 0), tpdo(0x186, 2, 3, 0), tpdo(0x187, 1, 3, 1),
             tpdo(0x188, 2, 1, 1), tpdo(0x189, 1, 5, 2), tpdo(0x18A, 2, 1, 3),
             tpdo(0x18B, 1, 1, 4), tpdo(0x18C, 1, 6, 0), tpdo(0x18D, 2, 4, 5)};
  m.rpdos = {{0x201, 2, 3, 0}, {0x202, 1, 1, 1}};
  m.sdo_read = {object(0x2000, 2, {5, 4, 0, 0}, 0), object(0x2001, 2, {7, 1, 0, 0}, 0),
                object(0x2002, 1, {3, 0, 0, 0}, 1)};
  m.sdo_write = {object(0x3000, 1, {1, 0, 0, 0}, 0), object(0x3001, 4, {0, 0, 0, 8}, 1)};
  return m;
}

TEST(ModelSignals, NameTheSignalsOfTheBytesEachRecordUses) {
  const ConverterModel model = engine_converter();
  const ModelSignals s = model_signals(model, engine());
  struct Case {
    const char* name;
    const std::vector<Names>& lists;
    std::size_t record;
    Names expected;
  };
  const Case cases[] = {
      {"TPDO bytes 4-5: message bytes 3-4", s.tpdos, 0, {"EEC1.EngSpeed [rpm]"}},
      {"two signals in one range", s.tpdos, 1, {"EEC1.ActualEngPercentTorque [%]", "EEC1.EngSpeed [rpm]"}},
      {"byte 3 of a window from byte 16: message byte 18", s.tpdos, 2, {"DM1.OccurrenceCount3"}},
      {"bytes 1-2 of that window: message bytes 16-17, no signal", s.tpdos, 3, {}},
      {"the one message of a group, another sender", s.tpdos, 4, {"EEC1.EngSpeed [rpm]"}},
      {"data page 1, big-endian", s.tpdos, 5, {"PropB_Motor.MotorCurrent [A]"}},
      {"a group the database does not describe", s.tpdos, 6, {}},
      {"a byte no signal covers", s.tpdos, 7, {}},
      {"a typed PGN beyond 18 bits is no EEC1", s.tpdos, 8, {}},
      {"RPDO into ET1", s.rpdos, 0, {"ET1.EngOilTemp [degC]"}},
      {"RPDO into a frame of no message", s.rpdos, 1, {}},
      {"read object, choices 5 and 4", s.sdo_read, 0, {"EEC1.EngSpeed [rpm]"}},
      {"read object, choices 7 and 1: not the bytes between",
       s.sdo_read,
       1,
       {"EEC1.EngTorqueMode", "EEC1.EngStarterMode"}},
      {"read object in a window: message byte 18", s.sdo_read, 2, {"DM1.OccurrenceCount3"}},
      {"write object", s.sdo_write, 0, {"ET1.EngCoolantTemp [degC]"}},
      {"what ET1's RPDO and object fill, in database order",
       s.transmit_frames,
       0,
       {"ET1.EngCoolantTemp [degC]", "ET1.EngOilTemp [degC]"}},
      {"a transmit frame of no message", s.transmit_frames, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.record, c.lists.size());
    EXPECT_EQ(c.lists[c.record], c.expected);
  }
  EXPECT_EQ(s.tpdos.size(), model.tpdos.size());
  EXPECT_EQ(s.sdo_write.size(), model.sdo_write.size());
}

// A sent frame names what sent it: a TPDO, a transmit frame, or the SDO object whose index and
// sub-index its answer carries (uploads read objects, downloads write objects; aborts nothing).
TEST(ModelSignals, ASentFrameNamesTheSignalsOfWhatSentIt) {
  const ConverterModel model = engine_converter();
  const ModelSignals s = model_signals(model, engine());
  const auto sent = [](SentFrame::Origin origin, std::uint32_t number, std::vector<std::uint8_t> data) {
    SentFrame f;
    f.origin = origin;
    f.number = number;
    f.frame.length = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.frame.data.begin());
    return f;
  };
  using O = SentFrame::Origin;
  struct Case {
    const char* name;
    SentFrame frame;
    std::string expected;
  };
  const Case cases[] = {
      {"TPDO 2", sent(O::kTpdo, 2, {1, 2}), "EEC1.ActualEngPercentTorque [%], EEC1.EngSpeed [rpm]"},
      {"TPDO of no signal", sent(O::kTpdo, 7, {1}), ""},
      {"a TPDO the model does not have", sent(O::kTpdo, 99, {1}), ""},
      {"transmit frame 1", sent(O::kTransmitFrame, 1, {1, 2, 3, 4, 5, 6, 7, 8}),
       "ET1.EngCoolantTemp [degC], ET1.EngOilTemp [degC]"},
      {"an upload answer", sent(O::kSdoServer, 0x2001, {0x4B, 0x01, 0x20, 0, 1, 2, 0, 0}),
       "EEC1.EngTorqueMode, EEC1.EngStarterMode"},
      {"a download answer", sent(O::kSdoServer, 0x3000, {0x60, 0x00, 0x30, 0, 0, 0, 0, 0}),
       "ET1.EngCoolantTemp [degC]"},
      {"an upload answer of another sub-index", sent(O::kSdoServer, 0x2001, {0x4B, 0x01, 0x20, 1, 1, 2, 0, 0}), ""},
      {"an abort", sent(O::kSdoServer, 0x2001, {0x80, 0x01, 0x20, 0, 0, 0, 2, 6}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sent_frame_signals(c.frame, model, s), c.expected);
  }
}

TEST(ModelSignals, AConfigurationFolderWithoutOrWithAnUnreadableDatabase) {
  const ConverterModel model = engine_converter();
  const testing::TempDir dir;
  const ConfigurationSignals none = configuration_signals(dir.path(), model);
  EXPECT_FALSE(none.names);
  EXPECT_EQ(none.problem, "");

  fs::copy_file(kEngine, dir / "Signals.dbc");
  const ConfigurationSignals read = configuration_signals(dir.path(), model);
  ASSERT_TRUE(read.names);
  EXPECT_EQ(read.names->tpdos[0], Names{"EEC1.EngSpeed [rpm]"});
  EXPECT_EQ(read.problem, "");

  testing::write_text(dir / "Signals.dbc", "BO_ 2364539904 EEC1: x Engine\n");
  const ConfigurationSignals unreadable = configuration_signals(dir.path(), model);
  EXPECT_FALSE(unreadable.names);
  EXPECT_NE(unreadable.problem.find("Signals.dbc:1:"), std::string::npos) << unreadable.problem;
}

}  // namespace
}  // namespace brenvale
