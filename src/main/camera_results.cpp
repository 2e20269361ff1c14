#include "main/camera_results.h"

#include <QList>
#include <QString>

#include "ui/app_state.h"

namespace talvor {

namespace {

QList<QString> camera_names(const std::vector<CameraEntry>& list) {
  QList<QString> names;
  names.reserve(static_cast<qsizetype>(list.size()));
  for (const CameraEntry& e : list) names.push_back(QString::fromStdString(e.name));
  return names;
}

}  // namespace

void ui_post_camera_list(const ShellContext&, ShellWindow& window, std::vector<CameraEntry> list, bool) {
  window.state().set_camera_names(camera_names(list));
}

void ui_post_camera_list_refresh(const ShellContext&, ShellWindow& window, std::vector<CameraEntry> list) {
  window.state().set_camera_names(camera_names(list));
}

void ui_post_camera_refresh(ShellWindow& window, const CameraRefreshAnswer& answer) {
  answer.send(window.state().camera_name().isEmpty());
}

CameraListSink camera_list_sink(const ShellContext& ctx) {
  return [ctx](std::vector<CameraEntry> list, bool first) {
    ctx.post([ctx, list = std::move(list), first]() mutable {
      if (auto w = ui_window(ctx.window)) ui_post_camera_list(ctx, *w, std::move(list), first);
    });
  };
}

CameraListRefreshSink camera_list_refresh_sink(const ShellContext& ctx) {
  return [ctx](std::vector<CameraEntry> list) {
    ctx.post([ctx, list = std::move(list)]() mutable {
      if (auto w = ui_window(ctx.window)) ui_post_camera_list_refresh(ctx, *w, std::move(list));
    });
  };
}

CameraRefreshAsk camera_refresh_ask(const ShellContext& ctx) {
  // An unanswered question (the window is gone) breaks the channel, which the
  // refresh thread takes as "list nothing this time".
  return [post = ctx.post, window = ctx.window](CameraRefreshAnswer answer) {
    post([window, answer] {
      if (auto w = ui_window(window)) ui_post_camera_refresh(*w, answer);
    });
    return true;
  };
}

}  // namespace talvor
