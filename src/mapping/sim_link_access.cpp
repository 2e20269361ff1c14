#include "mapping/sim_link_access.h"

#include <charconv>
#include <utility>

#include "udp/udp_link.h"

namespace talvor {
namespace {

// "name[N]" as the name and N.
std::optional<std::pair<std::string, std::size_t>> split_element(const std::string& name) {
  if (name.empty() || name.back() != ']') return std::nullopt;
  const std::size_t open = name.rfind('[');
  if (open == std::string::npos || open + 2 > name.size() - 1) return std::nullopt;
  std::size_t index = 0;
  const char* first = name.data() + open + 1;
  const char* last = name.data() + name.size() - 1;
  const auto [end, ec] = std::from_chars(first, last, index);
  if (ec != std::errc() || end != last) return std::nullopt;
  return std::make_pair(name.substr(0, open), index);
}

UdpLinkPtr udp_in_use(SimContext& ctx) {
  if (!ctx.link.udp_active->load()) return nullptr;
  return xplane_udp_link(ctx.link);
}

std::optional<double> element_of(const nlohmann::json& value, std::size_t index) {
  if (!value.is_array() || index >= value.size()) return std::nullopt;
  return json_number(value[index]);
}

class SimLinkAccess final : public SimAccess {
 public:
  SimLinkAccess(SimContextPtr ctx, SimReadOptions options) : ctx_(std::move(ctx)), options_(options) {}

  std::optional<double> read_dataref_value(const std::string& name) override {
    return sim_read_dataref_value(*ctx_, name, options_);
  }

  Result<void> run_command(const std::string& path) override { return xplane_run_command(*ctx_, path); }

  // Over UDP one read of all the elements; over the web API one read of the
  // whole array.
  std::vector<std::optional<double>> read_joystick_buttons(const std::vector<std::int32_t>& buttons) override {
    std::vector<std::optional<double>> values(buttons.size());
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] >= 0 && buttons[i] < kJoystickButtonCount) wanted.push_back(i);
    }
    if (wanted.empty()) return values;
    if (const UdpLinkPtr udp = udp_in_use(*ctx_)) {
      std::vector<std::string> names;
      for (std::size_t i : wanted) {
        names.push_back(std::string(kJoystickButtonArray) + "[" + std::to_string(buttons[i]) + "]");
      }
      const auto read = udp_read_datarefs(*udp, names, options_.udp_timeout, options_.udp_frequency);
      for (std::size_t k = 0; k < wanted.size() && k < read.size(); ++k) {
        if (read[k].found) values[wanted[k]] = static_cast<double>(read[k].value);
      }
      return values;
    }
    const auto array = xplane_read_dataref(*ctx_, kJoystickButtonArray);
    if (!array) return values;
    for (std::size_t i : wanted) values[i] = element_of(*array, static_cast<std::size_t>(buttons[i]));
    return values;
  }

 private:
  SimContextPtr ctx_;
  SimReadOptions options_;
};

}  // namespace

std::optional<double> sim_read_dataref_value(SimContext& ctx, const std::string& name, const SimReadOptions& options) {
  if (const UdpLinkPtr udp = udp_in_use(ctx)) {
    const auto read = udp_read_datarefs(*udp, {name}, options.udp_timeout, options.udp_frequency);
    if (read.empty() || !read.back().found) return std::nullopt;
    return static_cast<double>(read.back().value);
  }
  if (const auto element = split_element(name)) {
    const auto value = xplane_read_dataref(ctx, element->first);
    if (!value) return std::nullopt;
    return element_of(*value, element->second);
  }
  const auto value = xplane_read_dataref(ctx, name);
  if (!value) return std::nullopt;
  return json_number(*value);
}

std::shared_ptr<SimAccess> sim_link_access(SimContextPtr ctx, SimReadOptions options) {
  return std::make_shared<SimLinkAccess>(std::move(ctx), options);
}

}  // namespace talvor
