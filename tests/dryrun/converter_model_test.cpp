// What the dry run takes from each compiled form: the image's own flags, the bank image's
// assumptions, and the configurations it refuses to run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dryrun/converter_model.h"

namespace brenvale {
namespace {

// A DecodedImage that model_of accepts. Later tests copy it and break one field at a time. Receive
// frame 0 holds 20 bytes starting at byte 2, and receive frame 1 holds 8 bytes.
DecodedImage small_image() {
  DecodedImage d;
  d.settings.node_id = 5;
  d.settings.j1939_address = 0x80;
  // (1 * 65536 + 0xFECA) * 256 + 0x03 = 0x01FECA03. The model splits this into PGN 0x1FECA and
  // source 3.
  d.receive_frames.push_back({{(1u * 65536 + 0xFECA) * 256 + 0x03}, true, false, false, 2, 20, 0, 0});
  d.receive_frames.push_back({{0xFEF1u * 256}, false, false, false, 0, 8, 20, 0});
  // ((6 * 4) * 65536 + 0xFF00) * 256 + 0x80 = 0x18FF0080, the can_id the model must give.
  d.transmit_frames.push_back({{((6u * 4) * 65536 + 0xFF00) * 256 + 0x80}, true, false, true, 0, 250});
  // The TPDO starts at byte 13 of the 20-byte frame. The refusal test moves it to 14, where its 8
  // bytes would reach byte 21.
  d.tpdos.push_back({0x181, 8, false, true, true, 13, 1, 0, 100});
  d.rpdos.push_back({0x201, 2, 7, 1});
  // Byte choices 8 and 7 fall inside frame 2's 8 bytes. The refusal test sets the first one to 9.
  d.sdo_read.push_back({2, 20, 0x2000, 1, 2, {8, 7, 0, 0}, 0});
  d.sdo_write.push_back({1, 0, 0x3000, 0, 4, {1, 2, 3, 4}, 1});
  return d;
}

// model_of keeps the image's own flags and sizes. The frame fields of TPDOs, RPDOs and SDO objects
// come out as indices into receive_frames.
TEST(ConverterModel, TakesTheImageAsItIs) {
  const auto m = model_of(small_image());
  ASSERT_TRUE(m.ok()) << m.error().message;
  EXPECT_EQ(m->form, CompiledForm::kImage);
  EXPECT_EQ(m->node_id, 5u);
  EXPECT_EQ(m->j1939_address, 0x80u);
  ASSERT_EQ(m->receive_frames.size(), 2u);
  EXPECT_EQ(m->receive_frames[0].pgn, 0x1FECAu);
  EXPECT_EQ(m->receive_frames[0].source, 3u);
  EXPECT_EQ(m->receive_frames[0].start_byte, 2u);
  EXPECT_EQ(m->receive_frames[0].byte_count, 20u);
  EXPECT_EQ(m->receive_frames[1].byte_count, 8u);
  EXPECT_EQ(m->transmit_frames[0].can_id, 0x18FF0080u);
  EXPECT_TRUE(m->transmit_frames[0].on_request);
  EXPECT_FALSE(m->transmit_frames[0].on_change);
  EXPECT_TRUE(m->transmit_frames[0].on_timer);
  EXPECT_EQ(m->transmit_frames[0].timer_ms, 250u);
  EXPECT_EQ(m->tpdos[0].frame, 0u);
  EXPECT_TRUE(m->tpdos[0].on_can);
  EXPECT_TRUE(m->tpdos[0].on_timer);
  EXPECT_FALSE(m->tpdos[0].on_change);
  EXPECT_EQ(m->rpdos[0].frame, 0u);
  EXPECT_EQ(m->sdo_read[0].frame, 1u);
  EXPECT_TRUE(m->sdo_write[0].send);
  // The base image uses nothing the dry run leaves out, so the list must be empty.
  EXPECT_TRUE(m->not_simulated.empty());
}

// A bank image has no per-TPDO conditions. tpdo_send_method 1 gives on change and 0 gives on
// timer, the timer comes from tpdo_send_time, and on_can is never set. Receive rows carry no size
// and no J1939 address exists.
TEST(ConverterModel, BankImageFollowsTheTpdoSendMethod) {
  struct Case {
    std::uint32_t method;
    bool on_change, on_timer;
  };
  for (const Case c : {Case{1, true, false}, Case{0, false, true}}) {
    DecodedBanks b;
    b.settings.node_id = 9;
    b.settings.tpdo_send_method = c.method;
    b.settings.tpdo_send_time = 500;
    b.receive_rows.push_back({0xFEF1, 3, false});
    b.transmit_frames.push_back({0x18FF0080});
    b.tpdos.push_back({0x189, 2, 1, 7});
    const auto m = model_of(b);
    ASSERT_TRUE(m.ok()) << m.error().message;
    EXPECT_EQ(m->form, CompiledForm::kBanks);
    EXPECT_FALSE(m->j1939_address.has_value());
    EXPECT_EQ(m->receive_frames[0].pgn, 0xFEF1u);
    // The row gives no byte count, yet the model gives 8.
    EXPECT_EQ(m->receive_frames[0].byte_count, 8u);
    EXPECT_EQ(m->tpdos[0].on_change, c.on_change);
    EXPECT_EQ(m->tpdos[0].on_timer, c.on_timer);
    EXPECT_FALSE(m->tpdos[0].on_can);
    EXPECT_EQ(m->tpdos[0].timer_ms, 500u);
    EXPECT_EQ(m->tpdos[0].start_byte, 7u);
    // Transmit frames carry no conditions in the bank image: on data change.
    EXPECT_TRUE(m->transmit_frames[0].on_change);
    EXPECT_FALSE(m->transmit_frames[0].on_request);
    EXPECT_FALSE(m->transmit_frames[0].on_timer);
  }
}

// Each feature the dry run does not simulate adds one line, in this fixed order. Its count goes
// into the text: 2 guarded nodes, 1 frame marked On Request, a 10000 ms time-out.
TEST(ConverterModel, ListsWhatIsNotSimulated) {
  DecodedImage d = small_image();
  d.settings.node_guarding = true;
  d.guarded_nodes.resize(2);
  d.settings.sdo_client = true;
  d.receive_frames[1].on_request = true;
  d.settings.data_timeout_ms = 10000;
  const auto m = model_of(d);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->not_simulated, (std::vector<std::string>{
                                  "node guarding (2 guarded nodes) and its state frames on J1939",
                                  "the SDO client and its five J1939 frames",
                                  "the J1939 requests the converter sends for 1 receive frames marked On Request",
                                  "the J1939 data time-out (10000 ms) and the Cancel Data option of receive frames",
                              }));
}

// Each case breaks one rule of small_image. Messages number objects and frames from 1, and give
// object indices in decimal (0x2000 is 8192, 0x3000 is 12288). An RPDO at 7 with 2 bytes fits 8
// bytes; at 8 it takes bytes 8 to 9 and is refused.
TEST(ConverterModel, RefusesWhatTheConverterCouldNotRun) {
  struct Case {
    const char* what;
    std::function<void(DecodedImage&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"node ID 0", [](DecodedImage& d) { d.settings.node_id = 0; },
       "the converter's CANopen node ID is 0; a node ID is 1 to 127 (Set Communication)"},
      {"node ID 128", [](DecodedImage& d) { d.settings.node_id = 128; },
       "the converter's CANopen node ID is 128; a node ID is 1 to 127 (Set Communication)"},
      {"a TPDO past its frame", [](DecodedImage& d) { d.tpdos[0].start_byte = 14; },
       "TPDO 1 takes bytes 14 to 21 of frame 1, which has 20 bytes"},
      {"a TPDO of 9 bytes", [](DecodedImage& d) { d.tpdos[0].dimension = 9; }, "TPDO 1 has 9 bytes; a PDO has 1 to 8"},
      {"an RPDO of no bytes", [](DecodedImage& d) { d.rpdos[0].dimension = 0; },
       "RPDO 1 has 0 bytes; a PDO has 1 to 8"},
      {"an RPDO past its frame", [](DecodedImage& d) { d.rpdos[0].start_byte = 8; },
       "RPDO 1 takes bytes 8 to 9 of frame 1, which has 8 bytes"},
      {"a read object past its frame", [](DecodedImage& d) { d.sdo_read[0].byte_choices[0] = 9; },
       "SDO read object 1 (object 8192 sub-index 1) takes byte 9 of frame 2, which has 8 bytes"},
      {"a write object past its frame", [](DecodedImage& d) { d.sdo_write[0].byte_choices[3] = 9; },
       "SDO write object 1 (object 12288 sub-index 0) takes byte 9 of frame 1, which has 8 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage d = small_image();
    // Applied to a fresh copy, so no change carries into the next case.
    c.change(d);
    const auto m = model_of(d);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().message, c.message);
  }
}

}  // namespace
}  // namespace brenvale
