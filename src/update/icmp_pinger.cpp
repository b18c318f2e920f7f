/*
 * Sends one ICMP echo request to a single numeric IPv4 host and checks, without blocking, whether
 * its echo reply has arrived. set_host resolves the address and opens the socket, send_echo first
 * drops any queued replies and then sends a request, and poll_reply is called repeatedly
 * afterwards until it reports a reply or an error. The pinger keeps one socket, the target
 * address, the identifier and whether the socket is raw. An unprivileged datagram ICMP socket is
 * tried first and a raw socket only when that fails, and poll_reply filters replies differently
 * for the two.
 */
#include "update/icmp_pinger.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace brenvale {

namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;

Error socket_error(const char* what) { return Error{std::string(what) + ": " + std::strerror(errno)}; }

}  // namespace

// One's-complement sum of big-endian 16-bit words. An odd last byte counts as a high byte padded
// with zero: bytes 01 02 03 give 0x0102 + 0x0300 = 0x0402, returned as ~0x0402 = 0xFBFD.
std::uint16_t internet_checksum(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t sum = 0;
  // Words are added into 32 bits so that the carries are kept for the fold below.
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::string echo_request(std::uint16_t identifier) {
  // Eight-byte ICMP header, all zero at first: type at byte 0, code at byte 1, checksum at bytes 2
  // and 3, identifier at bytes 4 and 5, sequence number at bytes 6 and 7.
  std::string packet(8, '\0');
  packet[0] = static_cast<char>(kEchoRequest);
  // The identifier is stored high byte first, in network order.
  packet[4] = static_cast<char>(identifier >> 8);
  packet[5] = static_cast<char>(identifier & 0xFF);
  // Sequence number 0: bytes 6 and 7 stay zero.
  packet += kEchoData;
  // The checksum covers header and data and is taken while bytes 2 and 3 are still zero, as ICMP
  // requires; only then is it written into them.
  const std::uint16_t sum = internet_checksum(packet.data(), packet.size());
  packet[2] = static_cast<char>(sum >> 8);
  packet[3] = static_cast<char>(sum & 0xFF);
  return packet;
}

IcmpPinger::~IcmpPinger() {
  if (fd_ >= 0) ::close(fd_);
}

Status IcmpPinger::open_socket() {
  // Calling it again keeps the socket it already has, so set_host can be called for a new host
  // without opening a second socket.
  if (fd_ >= 0) return ok_status();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  raw_ = false;
  if (fd_ < 0) {
    // The datagram socket was refused, so this falls back to a raw socket, which usually needs
    // extra privileges; raw_ tells poll_reply that IP headers come first.
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = true;
  }
  if (fd_ < 0) return socket_error("No ICMP socket");
  // Only the low 16 bits of the process id fit into the ICMP identifier field.
  id_ = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
  return ok_status();
}

Status IcmpPinger::set_host(const std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // AI_NUMERICHOST stops any name lookup, so only a dotted numeric address is accepted.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(address.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) return Error{address + ": " + ::gai_strerror(rc)};
  // Copies the resolved IPv4 address into target_, which is then both the send destination and the
  // filter for incoming replies.
  std::memcpy(&target_, found->ai_addr, sizeof target_);
  ::freeaddrinfo(found);
  return open_socket();
}

Status IcmpPinger::send_echo() {
  if (fd_ < 0) return Error{"No ICMP socket"};
  // A reply that came after the previous attempt's time-out is stale; drop it.
  char drain[1500];
  // Reads without blocking until the queue is empty, so a reply that poll_reply finds later
  // belongs to this request.
  while (::recv(fd_, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  // The datagram socket puts its own identifier into the request.
  const std::string packet = echo_request(id_);
  if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) < 0) {
    return socket_error("Cannot send the echo request");
  }
  return ok_status();
}

// Reads each queued datagram in turn and skips every one that is not the expected reply. It
// returns kWaiting once the queue is empty, so the caller decides how long to keep polling.
Result<EchoState> IcmpPinger::poll_reply() {
  if (fd_ < 0) return Error{"No ICMP socket"};
  for (;;) {
    std::uint8_t buffer[1500];
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t n =
        ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) {
      // An empty queue or an interrupted read is not an error here; the caller simply polls again.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return EchoState::kWaiting;
      return socket_error("Cannot receive the echo reply");
    }
    // Messages from other hosts are skipped.
    if (from.sin_addr.s_addr != target_.sin_addr.s_addr) continue;
    std::size_t offset = 0;
    if (raw_) {
      // A raw socket hands over the IP header too, and sees every ICMP message of the host.
      if (n < 1) continue;
      // The IHL field is the low nibble of the first IP byte, counted in 32-bit words: 0x45 gives
      // 5 × 4 = 20 bytes before the ICMP header.
      offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    }
    // Too short to hold an 8-byte ICMP header after the offset, so it is skipped.
    if (static_cast<std::size_t>(n) < offset + 8) continue;
    const std::uint8_t* icmp = buffer + offset;
    if (icmp[0] != kEchoReply) continue;
    if (icmp[6] != 0 || icmp[7] != 0) continue;                                // not sequence number 0
    // Only the raw socket checks the identifier, because it also receives echo replies meant for
    // other processes.
    if (raw_ && (icmp[4] != (id_ >> 8) || icmp[5] != (id_ & 0xFF))) continue;  // another program's echo
    // Any echo reply counts as one carrying data: its bytes arrived.
    return EchoState::kReply;
  }
}

}  // namespace brenvale
