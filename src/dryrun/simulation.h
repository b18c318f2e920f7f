// The converter's behaviour on recorded traffic, frame by frame in log time. The J1939 frames
// feed the receive frames (single frames, or messages reassembled from the transport
// protocol); receive frames feed the TPDOs and answer SDO uploads; RPDOs and SDO downloads
// fill the transmit frames, which go out on J1939. Every frame the converter would send is
// handed to the sink at the log time that caused it, so the sent frames come out in time order.
// The rules are set down in docs/dry-run.md; each is one function here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "dryrun/candump_log.h"
#include "dryrun/converter_model.h"
#include "dryrun/j1939_transport.h"

namespace brenvale {

enum class Network { kJ1939, kCanopen };

struct SentFrame {
  enum class Origin { kTpdo, kTransmitFrame, kSdoServer };
  Network network = Network::kJ1939;
  Origin origin = Origin::kTpdo;
  std::uint32_t number = 0;  // TPDO or transmit frame, from 1; the SDO object's index for SDO
  CanFrame frame;
};

// CiA 301 abort codes the SDO server answers with.
inline constexpr std::uint32_t kSdoUnknownCommand = 0x05040001;
inline constexpr std::uint32_t kSdoWriteOnly = 0x06010001;
inline constexpr std::uint32_t kSdoReadOnly = 0x06010002;
inline constexpr std::uint32_t kSdoNoObject = 0x06020000;
inline constexpr std::uint32_t kSdoLengthMismatch = 0x06070010;
inline constexpr std::uint32_t kSdoNoData = 0x08000024;

struct SimulationCounts {
  // J1939
  std::uint64_t j1939_frames = 0;
  std::uint64_t j1939_error_frames = 0;
  std::uint64_t j1939_remote = 0;
  std::uint64_t j1939_standard = 0;  // 11-bit identifiers: no J1939 frame
  std::uint64_t transport_frames = 0;
  TransportCounts transport;
  std::uint64_t messages_matched = 0;  // messages taken by at least one receive frame
  std::uint64_t messages_unmatched = 0;
  std::vector<std::uint64_t> receive_frame_updates;  // per receive frame
  std::uint64_t requests_answered = 0;
  std::uint64_t requests_unanswered = 0;
  // CANopen
  std::uint64_t canopen_frames = 0;
  std::uint64_t canopen_error_frames = 0;
  std::uint64_t canopen_remote = 0;
  std::uint64_t canopen_extended = 0;        // 29-bit identifiers: no CANopen frame
  std::uint64_t canopen_other = 0;           // neither an RPDO nor an SDO request to the converter
  std::vector<std::uint64_t> rpdo_received;  // per RPDO
  std::uint64_t rpdo_too_short = 0;
  std::uint64_t sdo_uploads = 0;
  std::uint64_t sdo_downloads = 0;
  std::uint64_t sdo_too_short = 0;
  std::uint64_t sdo_client_aborts = 0;
  std::map<std::uint32_t, std::uint64_t> sdo_aborts;  // abort code -> answers
  // Sent
  std::vector<std::uint64_t> tpdo_sent;
  std::vector<std::uint64_t> transmit_sent;
  std::uint64_t sdo_responses = 0;
};

class ConverterSimulation {
 public:
  using Sink = std::function<void(const SentFrame&)>;

  ConverterSimulation(const ConverterModel& model, Sink sink);

  // The next input frame; frames come in log time order, both networks merged.
  void take(Network network, const CanFrame& frame);
  // An error frame the log recorded: counted, and no node's frame.
  void take_error_frame(Network network);
  // The logs have ended: transfers still open are counted as incomplete.
  void finish();
  const SimulationCounts& counts() const { return counts_; }

 private:
  struct Timer {
    std::int64_t next_us = 0;
    std::int64_t period_us = 0;
    bool tpdo = true;
    std::uint32_t index = 0;
  };
  struct ReceiveState {
    std::vector<std::uint8_t> data;
    bool known = false;
  };
  struct TransmitState {
    std::array<std::uint8_t, 8> data{};
    bool known = false;
  };
  struct TpdoState {
    std::array<std::uint8_t, 8> last{};
    bool has_last = false;
  };

  void start_timers(std::int64_t time_us);
  void advance(std::int64_t time_us);
  void fire(Timer& timer);
  void j1939(const CanFrame& frame);
  void canopen(const CanFrame& frame);
  void message(const J1939Message& m);
  void update(std::uint32_t receive_frame, const J1939Message& m);
  void request(const J1939Message& m);
  void sdo_request(const CanFrame& frame);
  void sdo_abort(std::int64_t time_us, std::uint32_t index, std::uint32_t sub_index, std::uint32_t code);
  void send_tpdo(std::uint32_t i, std::int64_t time_us);
  void send_transmit_frame(std::uint32_t i, std::int64_t time_us);
  void send(Network network, SentFrame::Origin origin, std::uint32_t number, const CanFrame& frame);

  const ConverterModel& model_;
  Sink sink_;
  SimulationCounts counts_;
  TransportReassembler transport_;
  std::vector<ReceiveState> receive_;
  std::vector<TransmitState> transmit_;
  std::vector<TpdoState> tpdo_;
  std::vector<std::vector<std::uint32_t>> tpdos_of_frame_;
  // Receive frames by (PGN << 8 | source); PDU1 groups named without a destination under kAnyDestination.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> receivers_;
  std::unordered_map<std::uint32_t, std::uint32_t> read_objects_;  // index << 8 | sub-index
  std::unordered_map<std::uint32_t, std::uint32_t> write_objects_;
  std::vector<Timer> timers_;
  std::vector<char> touched_;  // per transmit frame, while one CANopen frame is taken
  std::vector<std::uint32_t> changed_;
  bool started_ = false;
  std::int64_t earliest_timer_us_ = 0;
};

}  // namespace brenvale
