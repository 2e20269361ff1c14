#include "shell_quick_rig.h"

#include <QVariantMap>
#include <QtGlobal>

#include "../shell/shell_rig.h"
#include "fake_xplane.h"
#include "settings/config.h"

namespace talvor::test {

ShellQuickRig::ShellQuickRig(QObject* parent) : QObject(parent) {}

ShellQuickRig::~ShellQuickRig() { stop(); }

QObject* ShellQuickRig::state() const {
  return rig_ && rig_->shell ? &rig_->state() : nullptr;
}

QQuickWindow* ShellQuickRig::window() const {
  return rig_ && rig_->shell ? &rig_->shell->window->window().adapter() : nullptr;
}

bool ShellQuickRig::start(const QVariantList& mappings) {
  stop();
  simulator_ = std::make_unique<FakeXPlane>();
  if (!simulator_->start_error().empty()) {
    qWarning("fake X-Plane: %s", simulator_->start_error().c_str());
    return false;
  }
  rig_ = std::make_unique<ShellRig>();
  Saved saved;
  saved.xplane_port = std::to_string(simulator_->http_port());
  saved.xplane_udp_port = std::to_string(simulator_->udp_port());
  saved.controller_enabled = true;
  for (const QVariant& m : mappings) {
    const QVariantMap map = m.toMap();
    saved.controller_mappings.push_back(
        {map.value(QStringLiteral("command")).toString().toStdString(), map.value(QStringLiteral("button")).toInt()});
  }
  rig_->write_settings(saved);
  rig_->probe.wait = std::chrono::milliseconds(200);
  auto setup = app_setup(rig_->platform());
  if (!setup.ok()) {
    qWarning("set-up failed: %s", setup.error().c_str());
    rig_.reset();
    return false;
  }
  rig_->shell = std::move(setup.value());
  emit startedChanged();
  return true;
}

void ShellQuickRig::stop() {
  if (rig_) {
    rig_->shell.reset();
    rig_.reset();
    emit startedChanged();
  }
  simulator_.reset();
}

void ShellQuickRig::set_button(int button, int value) {
  if (!simulator_) return;
  nlohmann::json values = simulator_->value("sim/joystick/joystick_button_values");
  values.at(static_cast<std::size_t>(button)) = value;
  simulator_->set_value("sim/joystick/joystick_button_values", values);
}

QVariant ShellQuickRig::saved_mappings() const {
  if (!rig_) return {};
  const auto saved = read_settings_file(rig_->config() / "settings.json");
  if (!saved.ok()) return {};
  QVariantList out;
  for (const ButtonMapping& m : saved->controller_mappings) {
    out.push_back(QVariantMap{{QStringLiteral("command"), QString::fromStdString(m.command)},
                              {QStringLiteral("button"), m.button}});
  }
  return out;
}

}  // namespace talvor::test
