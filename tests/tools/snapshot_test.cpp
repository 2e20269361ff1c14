// talvor-snapshot as people run it: AppState members set typed by the member
// and printed back, state files, errors, and pictures rendered under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_tool.h"
#include "xvfb_server.h"

namespace fs = std::filesystem;

namespace {

using Outcome = talvor::test::ToolRun;

// Runs the tool with `args` (shell words) and the environment `env`
// ("NAME=value ..."); stderr joins stdout when `with_errors`.
Outcome run(const std::string& env, const std::string& args, bool with_errors = false) {
  return talvor::test::run_tool("env " + env + " " + TALVOR_SNAPSHOT + " " + args +
                                (with_errors ? " 2>&1" : " 2>/dev/null"));
}

const std::string kOffscreen = "QT_QPA_PLATFORM=offscreen";

Outcome print(const std::string& args, bool with_errors = false) {
  return run(kOffscreen, args, with_errors);
}

class SnapshotToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talvor-snapshot-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::string picture(const std::string& name, QColor color) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  fs::path dir_;
};

TEST_F(SnapshotToolTest, SetWritesMembersTypedByTheMemberAndPrintShowsThem) {
  struct Case {
    std::string args;
    std::string printed;
  };
  const Case cases[] = {
      {"--set sens_yaw=42 --print sens_yaw", "42.0\n"},
      {"--set sens_yaw=0.1 --print sens_yaw", "0.1\n"},
      {"--set preset_name=1.0 --print preset_name", "1.0\n"},
      {"--set 'preset_name=' --print preset_name", "\n"},
      {"--print preset_name --print ac_pos --print sim_fps", "Default\n0.0025\n60\n"},
      {"--set camera_resolution=1 --print camera_resolution", "1\n"},
      {"--set shortcut_capture_slot=-1 --print shortcut_capture_slot", "-1\n"},
      {"--set platform_windows=true --print platform_windows", "true\n"},
      {"--set sens_yaw=1 --set sens_yaw=2.5 --print sens_yaw", "2.5\n"},
      // Lists as JSON, and back as the same text.
      {R"(--set 'camera_names=["Desk Cam","Ünï Cam"]' --print camera_names)",
       "[\"Desk Cam\",\"Ünï Cam\"]\n"},
      {R"(--set 'custom_presets=[{"name":"Night","custom":true}]' --print custom_presets)",
       "[{\"name\":\"Night\",\"custom\":true}]\n"},
      {R"(--set 'command_rows=[{"button":"Button 3","category":"System","id":"tracker.recenter","label":"Recenter","kind":3,"learning":true,"category_start":true}]' --print command_rows)",
       R"([{"button":"Button 3","category":"System","id":"tracker.recenter","label":"Recenter","kind":3,"learning":true,"category_start":true}])"
       "\n"},
      {R"(--set 'shortcut_texts=["","Ctrl+Alt+R"]' --print shortcut_texts)", "[\"\",\"Ctrl+Alt+R\"]\n"},
      {"--set 'seat_slots=[]' --print seat_slots", "[]\n"},
      {R"(--set 'camera_thumbnails=["",""]' --print camera_thumbnails)", "[\"\",\"\"]\n"},
      // A missing field takes its default.
      {R"(--set 'seat_slots=[{"label":"Pilot"}]' --print seat_slots)",
       "[{\"label\":\"Pilot\",\"saved\":false}]\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = print(c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_EQ(r.out, c.printed) << c.args;
  }
}

TEST_F(SnapshotToolTest, StateFilesSetMembersInOrderWithTheSetOptions) {
  const std::string red = picture("red.png", Qt::red);
  const std::string state = write("state.json", R"({"sens_yaw": 0.1, "preset_name": "Night",
      "custom_presets": [{"name": "Night", "custom": true}],
      "camera_thumbnails": [")" + red + R"(", ""]})");
  Outcome r = print("--state '" + state + "' --print sens_yaw --print preset_name --print custom_presets");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0.1\nNight\n[{\"name\":\"Night\",\"custom\":true}]\n");

  r = print("--state '" + state + "' --print camera_thumbnails");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("[\"image://talvor/thumbnail/")) << r.out;
  EXPECT_TRUE(r.out.ends_with("/0\",\"\"]\n")) << r.out;

  // Later steps win.
  EXPECT_EQ(print("--set sens_yaw=5 --state '" + state + "' --print sens_yaw").out, "0.1\n");
  EXPECT_EQ(print("--state '" + state + "' --set sens_yaw=5 --print sens_yaw").out, "5.0\n");
}

TEST_F(SnapshotToolTest, BadValuesFailClearlyAndPrintNothing) {
  const std::string not_object = write("list.json", "[1, 2]");
  const std::string wrong_type = write("wrong.json", R"({"sens_yaw": "fast"})");
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--set sens_yaw=fast --print sens_yaw", "sens_yaw: expected a number, not \"fast\""},
      {"--set sim_fps=1.5 --print sim_fps", "sim_fps: expected a whole number"},
      {"--set sim_fps=99999999999 --print sim_fps", "sim_fps"},
      {"--set sens_yaw=1e39 --print sens_yaw", "sens_yaw: expected a number"},
      {"--set platform_windows=yes --print platform_windows", "platform_windows: expected true or false"},
      {"--set no_such=1 --print sens_yaw", "AppState has no member no_such"},
      {"--print no_such", "AppState has no member no_such"},
      {"--set 'camera_names=[\"a\"' --print camera_names", "expected a JSON list"},
      {"--set 'camera_names=[1]' --print camera_names", "row 0: expected a string"},
      {R"(--set 'custom_presets=[{"nam":"x"}]' --print custom_presets)", "row 0: no field nam"},
      {R"(--set 'custom_presets=[{"name":"x","custom":1}]' --print custom_presets)",
       "custom: expected true or false"},
      {R"(--set 'camera_thumbnails=["/no/such.png"]' --print camera_thumbnails)",
       "cannot read the image /no/such.png"},
      {"--state '" + not_object + "' --print sens_yaw", "expected a JSON object"},
      {"--state '" + wrong_type + "' --print sens_yaw", "sens_yaw: expected a number"},
      {"--state '" + (dir_ / "missing.json").string() + "' --print sens_yaw", "cannot read"},
  };
  for (const Case& c : cases) {
    const Outcome r = print(c.args, true);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.out.find("talvor-snapshot: "), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(print(c.args).out, "") << c.args;
  }
  for (const std::string args : {"", "--bogus x", "--set", "--set novalue --print sens_yaw",
                                 "--size 10 --out x.png", "--component AppWindow",
                                 "--component A --file b.qml --out x.png",
                                 "--clock soon --print sens_yaw", "--clock -1 --print sens_yaw"}) {
    EXPECT_EQ(print(args).status, 2) << args;
  }
}

class SnapshotRenderTest : public SnapshotToolTest {
 protected:
  void SetUp() override {
    SnapshotToolTest::SetUp();
    auto started = talvor::test::XvfbServer::start();
    ASSERT_TRUE(started) << started.error();
    xvfb_ = std::move(started.value());
  }
  // The GL driver leaks from a module it unloads: no leak report here.
  Outcome render(const std::string& args) {
    return run("DISPLAY=" + xvfb_->display() +
                   " QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0:abort_on_error=0",
               args, true);
  }
  std::unique_ptr<talvor::test::XvfbServer> xvfb_;
};

TEST_F(SnapshotRenderTest, AFileOutsideTheModuleShowsTheStateAndRootPropertiesGiven) {
  const std::string gallery = write("gallery.qml", R"(
    import QtQuick
    import Talvor
    Rectangle {
      property int box: 40
      property string caption: ""
      width: box
      height: caption === "1.0" ? 30 : 10
      color: AppState.sim_connected ? "#00ff00" : "#ff0000"
      Image { width: 8; height: 8; source: AppState.camera_thumbnails.get(1) }
    })");
  const std::string blue = picture("blue.png", Qt::blue);
  const std::string out = (dir_ / "gallery.png").string();
  const Outcome r = render("--file '" + gallery + "' --set sim_connected=true --set 'camera_thumbnails=[\"\",\"" +
                       blue + "\"]' --prop box=64 --prop caption=1.0 --wait 200 --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  const QImage image(QString::fromStdString(out));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(64, 30));
  EXPECT_EQ(image.pixelColor(40, 20), QColor(0, 255, 0));
  EXPECT_EQ(image.pixelColor(4, 4), QColor(0, 0, 255));
}

TEST_F(SnapshotRenderTest, TheClockStopsWhereToldAndASizelessComponentFillsTheWindow) {
  // Green only if the clock holds the instant given; the root has no size.
  const std::string clock = write("clock.qml", R"(
    import QtQuick
    import Talvor
    Item {
      Rectangle {
        anchors.fill: parent
        color: AnimationClock.frozen && AnimationClock.seconds === 2.5 ? "#00ff00" : "#ff0000"
      }
    })");
  const std::string out = (dir_ / "clock.png").string();
  Outcome r = render("--file '" + clock + "' --size 50x40 --clock 2.5 --wait 300 --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  QImage image(QString::fromStdString(out));
  ASSERT_EQ(image.size(), QSize(50, 40));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 255, 0));
  EXPECT_EQ(image.pixelColor(48, 38), QColor(0, 255, 0));

  // Without --clock it runs.
  r = render("--file '" + clock + "' --size 50x40 --wait 300 --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(QImage(QString::fromStdString(out)).pixelColor(25, 20), QColor(255, 0, 0));

  // Around a component of its own size, the window shows the main window's background.
  const std::string small = write("small.qml", R"(
    import QtQuick
    import Talvor
    Item {
      width: 20; height: 20
      Rectangle { width: 10; height: 10; color: Theme.windowBackground }
    })");
  r = render("--file '" + small + "' --size 40x40 --wait 200 --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  image = QImage(QString::fromStdString(out));
  const QColor background = image.pixelColor(5, 5);
  EXPECT_EQ(image.pixelColor(15, 5), background);
  EXPECT_EQ(image.pixelColor(30, 30), background);
  EXPECT_NE(background, QColor(Qt::white));
}

TEST_F(SnapshotRenderTest, TheWindowRendersAtTheSizeGivenAndPrintsAfterwards) {
  const std::string out = (dir_ / "window.png").string();
  const Outcome r = render("--size 400x300 --wait 200 --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(out + " 400x300"), std::string::npos) << r.out;
  EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(400, 300));

  const Outcome printed = render("--component AppWindow --set sens_pitch=0.25 --print sens_pitch --wait 0");
  EXPECT_EQ(printed.status, 0) << printed.out;
  EXPECT_NE(printed.out.find("0.25\n"), std::string::npos) << printed.out;

  const Outcome broken = render("--file '" + write("broken.qml", "Item {") + "' --out '" + out + "'");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("talvor-snapshot: "), std::string::npos) << broken.out;
}

TEST_F(SnapshotRenderTest, HoverLooksShowOnlyWhereThePointerIsPut) {
  // The second square covers the middle of the screen, where Xvfb starts the pointer.
  const std::string file = write("hover.qml", R"(
    import QtQuick
    Rectangle {
      width: 700
      height: 600
      color: "black"
      component Square: Rectangle {
        width: 100
        height: 100
        color: area.containsMouse ? "#00ff00" : "#ff0000"
        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true }
      }
      Square { x: 10; y: 10 }
      Square { x: 460; y: 330 }
    })");
  const std::string out = (dir_ / "hover.png").string();
  struct Case {
    std::string pointer;
    QColor first;
    QColor second;
  };
  const Case cases[] = {
      {"", Qt::red, Qt::red},
      {"--pointer 60,60", Qt::green, Qt::red},
      {"--pointer 500,400", Qt::red, Qt::green},
      {"--pointer 300,300", Qt::red, Qt::red},
  };
  for (const Case& c : cases) {
    const Outcome r = render("--file '" + file + "' " + c.pointer + " --wait 200 --out '" + out + "'");
    ASSERT_EQ(r.status, 0) << c.pointer << "\n" << r.out;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull()) << c.pointer;
    EXPECT_EQ(image.pixelColor(60, 60), c.first) << c.pointer;
    EXPECT_EQ(image.pixelColor(510, 380), c.second) << c.pointer;
  }
  for (const std::string args : {"--pointer 5", "--pointer a,b", "--pointer 1,2,3"}) {
    EXPECT_EQ(render("--file '" + file + "' " + args + " --out '" + out + "'").status, 2) << args;
  }
}

TEST_F(SnapshotRenderTest, WheelScrollsWhatLiesUnderIt) {
  // A 100 px view over a red band and a green one below it; the wheel stops at the end.
  const std::string file = write("wheel.qml", R"(
    import QtQuick
    Flickable {
      width: 200
      height: 100
      contentHeight: 200
      boundsBehavior: Flickable.StopAtBounds
      Rectangle { width: 200; height: 100; color: "#ff0000" }
      Rectangle { y: 100; width: 200; height: 100; color: "#00ff00" }
    })");
  const std::string out = (dir_ / "wheel.png").string();
  const std::pair<std::string, QColor> cases[] = {
      {"", Qt::red},
      {"--wheel 100,50,-1200", Qt::green},
      {"--wheel 100,50,1200", Qt::red},
  };
  for (const auto& [wheel, colour] : cases) {
    const Outcome r = render("--file '" + file + "' " + wheel + " --wait 1500 --out '" + out + "'");
    ASSERT_EQ(r.status, 0) << wheel << "\n" << r.out;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull()) << wheel;
    EXPECT_EQ(image.pixelColor(100, 10), colour) << wheel;
    EXPECT_EQ(image.pixelColor(100, 90), colour) << wheel;
  }
  for (const std::string args : {"--wheel 5,5", "--wheel a,b,c", "--wheel 1,2,3,4"}) {
    EXPECT_EQ(render("--file '" + file + "' " + args + " --out '" + out + "'").status, 2) << args;
  }
}

}  // namespace
