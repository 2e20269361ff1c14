#include "main/camera_results.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/app_state.h"

namespace talvor {

namespace {

QList<QString> camera_names(const std::vector<CameraEntry>& list) {
  QList<QString> names;
  names.reserve(static_cast<qsizetype>(list.size()));
  for (const CameraEntry& e : list) names.push_back(QString::fromStdString(e.name));
  return names;
}

bool lists_camera(const std::vector<CameraEntry>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const CameraEntry& e) { return e.name == name; });
}

QImage to_qimage(const RgbImage& rgb) {
  QImage image(static_cast<int>(rgb.width), static_cast<int>(rgb.height), QImage::Format_RGB888);
  if (image.isNull()) return {};
  const std::size_t row_bytes = std::size_t{rgb.width} * 3;
  for (std::uint32_t y = 0; y < rgb.height; ++y) {
    std::memcpy(image.scanLine(static_cast<int>(y)), rgb.pixels.data() + y * row_bytes, row_bytes);
  }
  return image;
}

// Thumbnails of one shown list; the listing number keeps them out of any
// later list, whose rows may name other cameras.
CameraPreviewSink camera_preview_sink(const ShellContext& ctx, std::uint64_t listing) {
  return [post = ctx.post, window = ctx.window, shown = ctx.camera_listing, listing](
             std::size_t row, RgbImage thumbnail) {
    if (thumbnail.pixels.size() < std::size_t{thumbnail.width} * thumbnail.height * 3) return;
    post([window, shown, listing, row, image = to_qimage(thumbnail)]() mutable {
      auto w = ui_window(window);
      if (!w || *shown != listing) return;
      ui_post_camera_preview(w->state(), row, std::move(image));
    });
  };
}

}  // namespace

void camera_list_to_ui(const ShellContext& ctx, ShellWindow& window, std::vector<CameraEntry> list,
                       bool first_listing) {
  AppState& s = window.state();
  s.set_camera_names(camera_names(list));
  s.set_camera_thumbnails({});
  const std::uint64_t listing = ++*ctx.camera_listing;
  if (!s.tracking_running())
    camera_preview_thread(ctx.cameras, list, camera_preview_sink(ctx, listing));

  const QString chosen = s.camera_name();
  if (!chosen.isEmpty() && !list.empty() && !lists_camera(list, chosen.toStdString())) {
    if (s.camera_picker_visible() && s.missing_camera_name() == chosen) return;
    s.set_missing_camera_name(chosen);
    s.set_camera_picker_visible(true);
    return;
  }
  s.set_missing_camera_name(QString());
  if (chosen.isEmpty() && first_listing && list.size() >= 2) s.set_camera_picker_visible(true);
}

void ui_post_camera_list(const ShellContext& ctx, ShellWindow& window,
                         std::vector<CameraEntry> list, bool first_listing) {
  camera_list_to_ui(ctx, window, std::move(list), first_listing);
}

void ui_post_camera_list_refresh(const ShellContext& ctx, ShellWindow& window,
                                 std::vector<CameraEntry> list) {
  const AppState& s = window.state();
  const QString chosen = s.camera_name();
  if (chosen.isEmpty() || s.camera_picker_visible() || list.empty() ||
      lists_camera(list, chosen.toStdString())) {
    return;
  }
  camera_list_to_ui(ctx, window, std::move(list), false);
}

void ui_post_camera_refresh(ShellWindow& window, const CameraRefreshAnswer& answer) {
  answer.send(window.state().camera_name().isEmpty());
}

void ui_post_camera_preview(AppState& state, std::size_t row, QImage thumbnail) {
  QList<QImage> images = state.camera_thumbnails();
  while (static_cast<std::size_t>(images.size()) < row + 1) images.push_back(QImage());
  images[static_cast<qsizetype>(row)] = std::move(thumbnail);
  state.set_camera_thumbnails(std::move(images));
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
