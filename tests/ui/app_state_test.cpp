// AppState from C++: its members against the checked-in list, the settings
// mirrors against the settings defaults, typed access, list replacement and
// the engine set-up.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "settings/saved.h"
#include "settings/settings_json.h"
#include "ui/app_state.h"
#include "ui/app_state_values.h"
#include "ui/engine_setup.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

using nlohmann::ordered_json;

class QtApp : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "app_state_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};
[[maybe_unused]] auto* const qt_app = ::testing::AddGlobalTestEnvironment(new QtApp);

ordered_json members() {
  std::ifstream in(TALVOR_APP_STATE_MEMBERS);
  return ordered_json::parse(in);
}

const char* qt_type(const std::string& kind) {
  if (kind == "string") return "QString";
  return kind == "int" ? "int" : kind == "bool" ? "bool" : "float";
}

// A value of the listed kind as the property holds it.
QVariant listed_value(const std::string& kind, const ordered_json& v) {
  if (kind == "string") return QString::fromStdString(v.get<std::string>());
  if (kind == "bool") return v.get<bool>();
  if (kind == "int") return v.get<int>();
  return v.get<float>();
}

QVariant listed_row(const ordered_json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  QVariantMap map;
  for (const auto& [key, field] : v.items()) {
    map.insert(QString::fromStdString(key),
               field.is_boolean()   ? QVariant(field.get<bool>())
               : field.is_number()  ? QVariant(field.get<int>())
                                    : QVariant(QString::fromStdString(field.get<std::string>())));
  }
  return map;
}

QObject* create(QQmlEngine& engine, const char* qml) {
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("inline.qml")));
  QObject* object = component.create();
  EXPECT_NE(object, nullptr) << component.errorString().toStdString();
  return object;
}

TEST(AppStateMembers, PropertiesHaveTheListedNamesTypesAndValuesAtCreation) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  const QMetaObject* meta = state.metaObject();
  const ordered_json listed = members();

  std::set<std::string> names;
  for (const auto& p : listed["properties"]) {
    const std::string name = p[0];
    const std::string kind = p[1];
    names.insert(name);
    SCOPED_TRACE(name);
    const int index = meta->indexOfProperty(name.c_str());
    ASSERT_GE(index, meta->propertyOffset());
    const QMetaProperty prop = meta->property(index);
    EXPECT_STREQ(prop.typeName(), qt_type(kind));
    EXPECT_TRUE(prop.isWritable());
    EXPECT_TRUE(prop.hasNotifySignal());
    EXPECT_EQ(prop.read(&state), listed_value(kind, p[2]));
  }
  for (const auto& l : listed["lists"]) {
    const std::string name = l["name"];
    names.insert(name);
    SCOPED_TRACE(name);
    const int index = meta->indexOfProperty(name.c_str());
    ASSERT_GE(index, meta->propertyOffset());
    const QMetaProperty prop = meta->property(index);
    EXPECT_FALSE(prop.isWritable());
    EXPECT_TRUE(prop.hasNotifySignal());
    auto* model = prop.read(&state).value<AppListModel*>();
    ASSERT_NE(model, nullptr);

    QList<QByteArray> roles;
    for (const auto& f : l["fields"]) roles.append(QByteArray::fromStdString(f[0]));
    if (l["row"] == "string") roles = {"text"};
    if (l["row"] == "image") roles = {"source"};
    const auto role_names = model->roleNames();
    ASSERT_EQ(role_names.size(), roles.size());
    for (int i = 0; i < roles.size(); ++i) EXPECT_EQ(role_names.value(Qt::UserRole + i), roles[i]);

    QVariantList initial;
    for (const auto& row : l["initial"]) initial.append(listed_row(row));
    EXPECT_EQ(model->to_variant_list(), initial);
    // A record's fields have the listed types.
    const QVariantMap empty = model->get(-1).toMap();
    for (const auto& f : l["fields"]) {
      EXPECT_STREQ(empty.value(QString::fromStdString(f[0])).typeName(), qt_type(f[1]))
          << std::string(f[0]);
    }
  }
  // Nothing beyond the list.
  EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), int(names.size()));
  EXPECT_EQ(listed["properties"].size(), 106u);
  EXPECT_EQ(listed["lists"].size(), 8u);
}

TEST(AppStateMembers, CallbacksHaveTheListedNamesAndArgumentTypes) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  const QMetaObject* meta = state.metaObject();
  std::map<std::string, std::vector<std::string>> listed;
  const ordered_json all = members();
  for (const auto& c : all["callbacks"]) {
    std::vector<std::string> args;
    for (const auto& a : c[1]) args.push_back(qt_type(a));
    listed[c[0]] = args;
  }
  EXPECT_EQ(listed.size(), 51u);

  std::map<std::string, std::vector<std::string>> invokable;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod m = meta->method(i);
    if (m.methodType() != QMetaMethod::Method) continue;
    std::vector<std::string> args;
    for (const QByteArray& t : m.parameterTypes()) args.push_back(t.toStdString());
    EXPECT_EQ(m.returnType(), QMetaType::Void) << m.name().toStdString();
    invokable[m.name().toStdString()] = args;
  }
  EXPECT_EQ(invokable, listed);
}

TEST(AppStateMembers, SettingsMirrorsAreTheScalarSettingsWithTheirDefaults) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  std::string text;
  settings_to_json(settings_defaults(), text);
  const ordered_json defaults = ordered_json::parse(text);
  int mirrors = 0;
  for (const auto& [key, value] : defaults.items()) {
    if (value.is_structured() || key == "send_crash_reports") continue;
    ++mirrors;
    SCOPED_TRACE(key);
    const QVariant held = state.property(key.c_str());
    ASSERT_TRUE(held.isValid());
    if (value.is_boolean()) {
      EXPECT_EQ(held, QVariant(value.get<bool>()));
    } else if (value.is_number_integer()) {
      EXPECT_EQ(held, QVariant(value.get<int>()));
    } else if (value.is_number()) {
      EXPECT_EQ(held, QVariant(value.get<float>()));
    } else {
      EXPECT_EQ(held, QVariant(QString::fromStdString(value.get<std::string>())));
    }
  }
  EXPECT_EQ(mirrors, 54);
}

TEST(AppStateEngine, QmlSeesTheInstanceTheSetUpReturnedAndWritesFloatsExactly) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  EXPECT_EQ(&setup_engine(engine), &state);  // a second call changes nothing
  state.set_preset_name(QStringLiteral("Night"));
  std::unique_ptr<QObject> object(create(engine, R"(
    import QtQml
    import Talvor
    QtObject {
      property string seen: AppState.preset_name
      Component.onCompleted: { AppState.sens_yaw = 0.1; AppState.countdown_progress = 1 / 3 }
    })"));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->property("seen").toString(), QStringLiteral("Night"));
  EXPECT_EQ(state.sens_yaw(), 0.1f);
  EXPECT_EQ(state.countdown_progress(), 1.0f / 3.0f);

  // Each engine has an instance of its own.
  QQmlEngine other;
  EXPECT_NE(&setup_engine(other), &state);
  EXPECT_EQ(setup_engine(other).preset_name(), QStringLiteral("Default"));
}

TEST(AppStateEngine, AFloatWriteKeepsTheSignOfZeroAndSignalsIt) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  int changes = 0;
  QObject::connect(&state, &AppState::sens_yawChanged, [&] { ++changes; });
  state.set_sens_yaw(0.0f);
  state.set_sens_yaw(-0.0f);
  EXPECT_TRUE(std::signbit(state.sens_yaw()));
  state.set_sens_yaw(-0.0f);  // the same bits: no signal
  state.set_sens_yaw(0.0f);
  EXPECT_FALSE(std::signbit(state.sens_yaw()));
  EXPECT_EQ(changes, 3);
}

TEST(AppStateEngine, CallbacksRunTheOneInstalledHandlerWithTheirArguments) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  state.tracking_recenter();  // no handler: nothing happens
  state.shortcut_key_pressed(QStringLiteral("R"), true, false, true, false);

  std::vector<std::string> calls;
  state.set_shortcut_key_pressed_handler([&](QString key, bool ctrl, bool alt, bool shift, bool meta) {
    calls.push_back("first " + key.toStdString() + (ctrl ? " ctrl" : "") + (alt ? " alt" : "") +
                    (shift ? " shift" : "") + (meta ? " meta" : ""));
  });
  state.shortcut_key_pressed(QStringLiteral("R"), true, false, true, false);
  state.set_shortcut_key_pressed_handler([&](QString key, bool, bool, bool, bool) {
    calls.push_back("second " + key.toStdString());
  });
  state.shortcut_key_pressed(QStringLiteral("Q"), false, true, false, true);
  state.set_shortcut_key_pressed_handler(nullptr);
  state.shortcut_key_pressed(QStringLiteral("Z"), false, false, false, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"first R ctrl shift", "second Q"}));

  // A handler may replace itself while it runs; the running one finishes.
  int runs = 0;
  state.set_intervention_step_handler([&](int steps) {
    state.set_intervention_step_handler(nullptr);
    runs += steps;
  });
  state.intervention_step(-1);
  state.intervention_step(5);
  EXPECT_EQ(runs, -1);
}

TEST(AppStateLists, ARepeaterFollowsEachReplacedModel) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  std::unique_ptr<QObject> object(create(engine, R"(
    import QtQuick
    import Talvor
    Item {
      property alias count: repeater.count
      property string names: ""
      Repeater {
        id: repeater
        model: AppState.custom_presets
        Item { property string name: model.name + (model.custom ? "*" : "") }
      }
      function read() {
        let out = []
        for (let i = 0; i < repeater.count; ++i) out.push(repeater.itemAt(i).name)
        return out.join(",")
      }
    })"));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->property("count").toInt(), 0);

  const QPointer<AppListModel> first = state.custom_presets_model();
  state.set_custom_presets({{"A", true}, {"B", true}, {"C", false}});
  EXPECT_EQ(object->property("count").toInt(), 3);
  // The old model outlives the change, for views still reading it.
  EXPECT_FALSE(first.isNull());
  QVariant names;
  QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, names));
  EXPECT_EQ(names.toString(), QStringLiteral("A*,B*,C"));

  state.set_custom_presets({{"Night", true}});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(object->property("count").toInt(), 1);
  QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, names));
  EXPECT_EQ(names.toString(), QStringLiteral("Night*"));
  EXPECT_EQ(state.custom_presets(), (QList<PresetEntry>{{"Night", true}}));
}

TEST(AppStateLists, RowsTheModelDoesNotHoldReadAsEmptyOnes) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  EXPECT_EQ(state.seat_slots_model()->get(8).toMap(),
            (QVariantMap{{"label", QString()}, {"saved", false}}));
  EXPECT_EQ(state.seat_slots_model()->get(0).toMap(),
            (QVariantMap{{"label", QStringLiteral("Pilot")}, {"saved", false}}));
  EXPECT_EQ(state.camera_names_model()->get(0), QVariant(QString()));
  EXPECT_EQ(state.command_rows_model()->get(-1).toMap().value("kind"), QVariant(0));
}

TEST(AppStateLists, ThumbnailsAreServedByTheEnginesImageProvider) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  QImage red(8, 6, QImage::Format_RGB32);
  red.fill(Qt::red);
  state.set_camera_thumbnails({red, QImage()});
  AppListModel* model = state.camera_thumbnails_model();
  const QString source = model->get(0).toString();
  ASSERT_TRUE(source.startsWith(QStringLiteral("image://talvor/thumbnail/"))) << source.toStdString();
  EXPECT_EQ(model->get(1), QVariant(QString()));  // an empty entry has no source

  auto* provider = static_cast<QQuickImageProvider*>(engine.imageProvider(QStringLiteral("talvor")));
  ASSERT_NE(provider, nullptr);
  const QString id = source.mid(QStringLiteral("image://talvor/").size());
  QSize size;
  QImage served = provider->requestImage(id, &size, QSize());
  EXPECT_EQ(size, QSize(8, 6));
  EXPECT_EQ(served.pixelColor(3, 3), QColor(Qt::red));

  // A new list: the old sources no longer name a picture, and ask quietly.
  state.set_camera_thumbnails({red});
  EXPECT_NE(state.camera_thumbnails_model()->get(0).toString(), source);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  served = provider->requestImage(id, &size, QSize());
  EXPECT_EQ(size, QSize(1, 1));
  EXPECT_EQ(served.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(provider->requestImage(QStringLiteral("thumbnail/x/0"), &size, QSize()).size(), QSize(1, 1));
}

TEST(AppStateEngine, DesignFontsMapToInstalledOnes) {
  QQmlEngine engine;
  setup_engine(engine);
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Menlo"))).family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("SF Pro Rounded"))).family(), QStringLiteral("Inter"));
  EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Inter"));
}

TEST(AppStateEngine, ResetPutsEveryMemberBackToItsValueAtCreation) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  QQmlEngine fresh_engine;
  const AppState& fresh = setup_engine(fresh_engine);
  state.set_sens_yaw(1.0f);
  state.set_shortcut_capture_slot(3);
  state.set_camera_name(QStringLiteral("Desk Cam"));
  state.set_seat_slots({});
  state.set_camera_names({QStringLiteral("Desk Cam")});
  state.reset_to_initial();
  for (const QString& name : app_state_member_names()) {
    EXPECT_EQ(app_state_get_json(state, name), app_state_get_json(fresh, name)) << name.toStdString();
  }
}

}  // namespace
}  // namespace talvor
