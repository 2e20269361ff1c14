#include "updater/update_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvor {
namespace {

using json = nlohmann::json;

// Every field of an update, in the object form.
json full_update() {
  return json{{"version", "1.2.0"},
              {"name", "Spring"},
              {"build_number", 130},
              {"channel", "stable"},
              {"required", false},
              {"minimum_version", "1.0.0"},
              {"min_os", "10"},
              {"published_at", -5},
              {"notes", "n"},
              {"changelog", json::array({{{"version", "1.2.0"}, {"notes", "faster"}}})},
              {"role", "installer"},
              {"kind", "file"},
              {"size", 42},
              {"sha256", "ab"},
              {"signature", "sig"},
              {"download_url", "https://example.test/x.exe"}};
}

// The same in the array form, fields by position.
json full_update_array() {
  return json::array({"1.2.0", "Spring", 130, "stable", false, "1.0.0", "10", -5, "n",
                      json::array({json::array({"1.2.0", nullptr, "faster"})}), "installer", "file",
                      42, "ab", "sig", "https://example.test/x.exe"});
}

json with(json base, const std::string& key, json value) {
  base[key] = std::move(value);
  return base;
}

json without(json base, const std::string& key) {
  base.erase(key);
  return base;
}

TEST(UpdateRecords, ReadingRules) {
  struct Case {
    const char* name;
    json value;
    std::string error;  // part of the description; empty: reads
    std::function<void(const Update&)> check = nullptr;
  };
  json short_array = full_update_array();
  short_array.erase(short_array.size() - 1);
  json long_array = full_update_array();
  long_array.push_back(nullptr);
  const std::vector<Case> cases = {
      {"every field", full_update(), "",
       [](const Update& u) {
         EXPECT_EQ(u.version, "1.2.0");
         EXPECT_EQ(u.name, "Spring");
         EXPECT_EQ(u.build_number, 130u);
         EXPECT_EQ(u.published_at, -5);
         EXPECT_EQ(u.changelog, (std::vector<ChangelogEntry>{{"1.2.0", std::nullopt, "faster"}}));
         EXPECT_EQ(u.size, 42u);
         EXPECT_EQ(u.signature, "sig");
       }},
      {"array form reads like the object form", full_update_array(), "",
       [](const Update& u) {
         auto object = update_read(full_update());
         ASSERT_TRUE(object.ok());
         EXPECT_EQ(u, *object);
       }},
      {"array of 15", short_array, "invalid length 15, expected struct Update with 16 elements"},
      {"array of 17", long_array, "invalid length 17, expected fewer elements in array"},
      {"no role: installer", without(full_update(), "role"), "",
       [](const Update& u) { EXPECT_EQ(u.role, "installer"); }},
      {"role null", with(full_update(), "role", nullptr), "invalid type: null, expected a string"},
      {"size null", with(full_update(), "size", nullptr), "",
       [](const Update& u) { EXPECT_FALSE(u.size); }},
      {"no size", without(full_update(), "size"), "",
       [](const Update& u) { EXPECT_FALSE(u.size); }},
      {"size -1", with(full_update(), "size", -1), "invalid value: integer `-1`, expected u64"},
      {"size largest", with(full_update(), "size", 18446744073709551615ull), "",
       [](const Update& u) { EXPECT_EQ(u.size, 18446744073709551615ull); }},
      {"size past 64 bits", with(full_update(), "size", json::parse("18446744073709551616")),
       "expected u64"},
      {"build_number 118.0", with(full_update(), "build_number", json::parse("118.0")),
       "invalid type: a floating point number, expected u64"},
      {"build_number 1e2", with(full_update(), "build_number", json::parse("1e2")), "expected u64"},
      {"build_number text", with(full_update(), "build_number", "118"),
       "invalid type: a string, expected u64"},
      {"published_at past i64", with(full_update(), "published_at", 9223372036854775808ull),
       "expected i64"},
      {"required as a number", with(full_update(), "required", 1), "expected a boolean"},
      {"version as a number", with(full_update(), "version", 1),
       "invalid type: an integer, expected a string"},
      {"name null", with(full_update(), "name", nullptr), "",
       [](const Update& u) { EXPECT_FALSE(u.name); }},
      {"extra member ignored", with(full_update(), "colour", json::array({1, 2})), "",
       [](const Update& u) { EXPECT_EQ(u.version, "1.2.0"); }},
      {"Version in another case is no field",
       with(without(full_update(), "version"), "Version", "1"), "missing field `version`"},
      {"changelog null", with(full_update(), "changelog", nullptr), "expected a sequence"},
      {"changelog empty", with(full_update(), "changelog", json::array()), "",
       [](const Update& u) { EXPECT_TRUE(u.changelog.empty()); }},
      {"changelog entry without name",
       with(full_update(), "changelog", json::array({{{"version", "1"}, {"notes", "x"}}})), "",
       [](const Update& u) { EXPECT_FALSE(u.changelog.at(0).name); }},
      {"changelog entry without notes",
       with(full_update(), "changelog", json::array({{{"version", "1"}}})),
       "missing field `notes`"},
      {"changelog entry of 2",
       with(full_update(), "changelog", json::array({json::array({"1", "x"})})),
       "invalid length 2, expected struct ChangelogEntry with 3 elements"},
      {"changelog entry a text", with(full_update(), "changelog", json::array({"1.0"})),
       "invalid type: a string, expected struct ChangelogEntry"},
      {"missing kind", without(full_update(), "kind"), "missing field `kind`"},
      {"missing download_url", without(full_update(), "download_url"),
       "missing field `download_url`"},
      {"empty object", json::object(), "missing field `version`"},
      {"a text", json("update"), "invalid type: a string, expected struct Update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto u = update_read(c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(u.ok()) << u.error().message();
      if (c.check) c.check(*u);
    } else {
      ASSERT_FALSE(u.ok());
      EXPECT_TRUE(u.error().is<ApiError::Other>());
      EXPECT_NE(u.error().message().find(c.error), std::string::npos) << u.error().message();
    }
  }
}

TEST(UpdateReplyRead, FlagAndGatheredMembers) {
  struct Case {
    const char* name;
    std::string body;
    std::string error;  // part of the description; empty: reads
    bool available = false;
    json update = json::object();
  };
  const std::vector<Case> cases = {
      {"no update", R"({"update_available":false})", "", false},
      {"no update with members",
       R"({"version":"2","update_available":false})",
       "",
       false,
       {{"version", "2"}}},
      {"flag anywhere",
       R"( {"version":"2","update_available":true,"kind":"file"} )",
       "",
       true,
       {{"version", "2"}, {"kind", "file"}}},
      {"later member of a name wins",
       R"({"update_available":true,"version":"1","version":"2"})",
       "",
       true,
       {{"version", "2"}}},
      {"flag twice", R"({"update_available":false,"update_available":true})",
       "duplicate field `update_available`"},
      {"flag missing", R"({"version":"2"})", "missing field `update_available`"},
      {"flag null", R"({"update_available":null})", "expected a boolean"},
      {"flag a text", R"({"update_available":"true"})", "expected a boolean"},
      {"an array", R"([true])", "expected struct UpdateReply"},
      {"trailing text", R"({"update_available":false} x)", "parse"},
      {"empty", "", "parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = update_reply_read(c.body);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(r->update_available, c.available);
      ASSERT_TRUE(r->update);
      EXPECT_EQ(*r->update, c.update);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_TRUE(r.error().is<ApiError::Other>());
      EXPECT_NE(r.error().message().find(c.error), std::string::npos) << r.error().message();
    }
  }
}

TEST(UpdateReplyRead, OnlyTheFlagGathersAnEmptyUpdateThatLacksItsVersion) {
  auto r = update_reply_read(R"({"update_available":true})");
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->update);
  auto u = update_read(*r->update);
  ASSERT_FALSE(u.ok());
  EXPECT_EQ(u.error().message(), "missing field `version`");
}

}  // namespace
}  // namespace talvor
