// talvor-command-rows: prints the Controller page's command list as the shell
// builds it from the action table, as a JSON object for talvor-snapshot --state.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "main/controller_callbacks.h"
#include "mapping/controller.h"
#include "ui/app_state.h"
#include "ui/app_state_values.h"

namespace {

constexpr const char* kUsage =
    "usage: talvor-command-rows [--filter N] [--search TEXT] [--learning ID] [--map ID=BUTTON]...\n"
    "  --filter N         the tab: 0 All, 1 Assigned, 2 Unassigned (default 0)\n"
    "  --search TEXT      the search field's text\n"
    "  --learning ID      the command waiting for a button\n"
    "  --map ID=BUTTON    a saved assignment, in order\n"
    "Prints {\"command_filter\", \"command_rows\", \"controller_has_mappings\", \"learning_action\"}.\n";

bool parse_int(std::string_view text, std::int32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "talvor-command-rows: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace talvor;
  ControllerState controller(actions_table_build());
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) return usage_error("missing value after " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--filter") {
      if (!parse_int(value, controller.filter)) return usage_error("--filter takes a whole number");
    } else if (arg == "--search") {
      controller.search_text = std::string(value);
    } else if (arg == "--learning") {
      controller.learning_id = std::string(value);
    } else if (arg == "--map") {
      const auto eq = value.rfind('=');
      std::int32_t button = 0;
      if (eq == std::string_view::npos || !parse_int(value.substr(eq + 1), button))
        return usage_error("--map takes ID=BUTTON");
      controller.mappings.push_back({std::string(value.substr(0, eq)), button});
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }

  QCoreApplication app(argc, argv);
  QQmlEngine engine;
  AppState& state = *AppState::of(engine);
  controller_lists_refresh(state, controller);
  QJsonObject out;
  out.insert(QStringLiteral("command_filter"), controller.filter);
  for (const char* name : {"command_rows", "controller_has_mappings", "learning_action"}) {
    out.insert(QString::fromLatin1(name), app_state_get_json(state, QString::fromLatin1(name)));
  }
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return 0;
}
