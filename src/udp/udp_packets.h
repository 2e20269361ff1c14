#pragma once
// X-Plane's UDP packets, built and parsed without sockets. All numbers are
// little-endian on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvor {

inline constexpr size_t kRrefRequestSize = 413;
inline constexpr size_t kDrefPacketSize = 509;

// "RREF\0", frequency, index, the name's first 399 bytes zero-padded to 400.
std::string rref_request(int32_t frequency, int32_t index, std::string_view name);
// "CMND\0", the whole command path, a closing zero byte.
std::string cmnd_packet(std::string_view command);
// "DREF\0", the value, the name's first 499 bytes zero-padded to 500.
std::string dref_packet(float value, std::string_view name);

using RrefPair = std::pair<int32_t, float>;
// The (index, value) pairs of an RREF reply; none unless the datagram is at
// least 5 bytes and begins with "RREF" (the fifth byte may be anything:
// simulators send "," or 0). Bytes after the last whole pair are ignored.
std::optional<std::vector<RrefPair>> parse_rref_reply(std::string_view datagram);

// Text from bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// `bytes` without a character that their end cut short (a valid start of a
// multi-byte sequence missing its last bytes); other bytes stay as they are.
std::string_view utf8_without_cut_end(std::string_view bytes);
// `text` without white space at either end (ASCII and Unicode spaces).
std::string trim_white_space(std::string_view text);

}  // namespace talvor
