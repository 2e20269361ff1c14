#include "udp/udp_packets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace talvor {
namespace {

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += char(c);
  return s;
}

TEST(UdpPackets, RrefRequestIsByteExact) {
  std::string p = rref_request(10, 3, "sim/time/framerate_period");
  ASSERT_EQ(p.size(), 413u);
  std::string expect = "RREF" + bytes({0, 10, 0, 0, 0, 3, 0, 0, 0}) + "sim/time/framerate_period";
  expect.resize(413, '\0');
  EXPECT_EQ(p, expect);
  EXPECT_EQ(rref_request(-1, 0x01020304, "a").substr(5, 8), bytes({0xff, 0xff, 0xff, 0xff, 4, 3, 2, 1}));
}

TEST(UdpPackets, CmndAndDrefAreByteExact) {
  EXPECT_EQ(cmnd_packet("sim/operation/pause_toggle"), "CMND" + bytes({0}) + "sim/operation/pause_toggle" + bytes({0}));
  std::string d = dref_packet(1.5f, "sim/graphics/view/pilots_head_psi");
  ASSERT_EQ(d.size(), 509u);
  std::string expect = "DREF" + bytes({0, 0, 0, 0xC0, 0x3F}) + "sim/graphics/view/pilots_head_psi";
  expect.resize(509, '\0');
  EXPECT_EQ(d, expect);
}

TEST(UdpPackets, LongNamesAreCutOnlyWhereTheFieldEnds) {
  std::string name(450, 'n');
  std::string r = rref_request(1, 1, name);
  EXPECT_EQ(r.substr(13, 399), name.substr(0, 399));
  EXPECT_EQ(r[412], '\0');
  std::string d = dref_packet(0, name);
  EXPECT_EQ(d.substr(9, 450), name);
  EXPECT_EQ(d.substr(459), std::string(50, '\0'));
  std::string c = cmnd_packet(std::string(2000, 'c'));
  EXPECT_EQ(c.size(), 2006u);
}

TEST(UdpPackets, RrefReplies) {
  float v = 2.5f;
  std::string pair = bytes({7, 0, 0, 0});
  pair.append(reinterpret_cast<const char*>(&v), 4);
  struct Case {
    std::string datagram;
    bool taken;
    size_t pairs;
  } cases[] = {
      {"RREF,", true, 0},
      {"RREF," + pair + "1234567", true, 1},   // 20 bytes: one pair, 7 ignored
      {"RREF" + bytes({0}) + pair, true, 1},   // fifth byte 0 is taken too
      {"RREF;" + pair + pair, true, 2},
      {"RREF", false, 0},
      {"RRE", false, 0},
      {"", false, 0},
      {"DREF," + pair, false, 0},
  };
  for (const auto& c : cases) {
    auto r = parse_rref_reply(c.datagram);
    EXPECT_EQ(r.has_value(), c.taken) << c.datagram.size();
    if (r) {
      ASSERT_EQ(r->size(), c.pairs);
      for (auto [i, value] : *r) {
        EXPECT_EQ(i, 7);
        EXPECT_EQ(value, 2.5f);
      }
    }
  }
}

TEST(UdpPackets, Utf8LossyAndTrim) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Cessna", "Cessna"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                 // cut short: one replacement
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},    // été
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
  EXPECT_EQ(trim_white_space("  \t A B \xC2\xA0\n"), "A B");
  EXPECT_EQ(trim_white_space(std::string("x\0", 2)), std::string("x\0", 2));
  EXPECT_EQ(trim_white_space("   "), "");
}

TEST(UdpPackets, Utf8WithoutCutEnd) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"ab\xC3", "ab"},                      // é missing its second byte
      {"ab\xE2\x82", "ab"},                  // € missing its last byte
      {"ab\xF0\x9F\x98", "ab"},              // an emoji missing its last byte
      {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},  // whole
      {"ab\xFF", "ab\xFF"},                  // invalid, not cut: stays for U+FFFD
      {"ab\xE2(", "ab\xE2("},                // broken inside, not by the end
      {"\xED\xA0", "\xED\xA0"},              // no valid start (a surrogate)
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_without_cut_end(c.in), c.out);
}

}  // namespace
}  // namespace talvor
