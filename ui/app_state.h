#pragma once
// AppState: the window's global state, shared by the shell and every screen.
// The shell writes properties and installs one handler per callback; screens
// bind to properties and fire callbacks. Members come from app_state_table.h.
//
// From C++, for a property `p` of type T:  T p() const;  void set_p(T);
// signal pChanged(). For a list `l` of rows R:  QList<R> l() const;
// void set_l(QList<R>);  AppListModel* l_model() const (what QML reads as l).
// For a callback `c`:  void c(args...) fires it (QML calls the same method);
// void set_c_handler(std::function<void(args...)>) installs its handler,
// replacing any earlier one; an empty function removes it.
//
// UI thread only.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "ui/app_list_model.h"
#include "ui/app_state_rows.h"
#include "ui/app_state_table.h"

class QJSEngine;
class QQmlEngine;

namespace talvor {

// A write is skipped only when it changes nothing: floats compare by their
// bits, so -0.0 replaces +0.0 and a value read back from settings stays exact.
template <class T>
bool app_state_same(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  } else {
    return a == b;
  }
}

template <class Row>
struct ListModelFor {
  using type = RecordListModel<Row>;
};
template <>
struct ListModelFor<QString> {
  using type = TextListModel;
};
template <>
struct ListModelFor<QImage> {
  using type = ImageListModel;
};
template <class Row>
using ListModelOf = typename ListModelFor<Row>::type;

#define TALVOR_APP_STATE_Q_PROPERTY(type, name, initial) \
  Q_PROPERTY(type name READ name WRITE set_##name NOTIFY name##Changed)
#define TALVOR_APP_STATE_Q_LIST(row, name, initial) \
  Q_PROPERTY(talvor::AppListModel* name READ name##_model NOTIFY name##Changed)

#define TALVOR_APP_STATE_PROPERTY(type, name, initial) \
 public:                                               \
  type name() const { return name##_; }                \
  void set_##name(type value) {                        \
    if (app_state_same(name##_, value)) return;        \
    name##_ = std::move(value);                        \
    emit name##Changed();                              \
  }                                                    \
  Q_SIGNAL void name##Changed();                       \
                                                       \
 private:                                              \
  type name##_ = initial;

#define TALVOR_APP_STATE_LIST(row, name, initial)                          \
 public:                                                                   \
  AppListModel* name##_model() const { return name##_; }                   \
  QList<row> name() const { return name##_->rows(); }                      \
  void set_##name(QList<row> rows) {                                       \
    replace_model(name##_, make_model(std::move(rows)));                   \
    emit name##Changed();                                                  \
  }                                                                        \
  Q_SIGNAL void name##Changed();                                           \
                                                                           \
 private:                                                                  \
  ListModelOf<row>* name##_ = make_model(initial);

#define TALVOR_APP_STATE_CALLBACK0(name)                                        \
 public:                                                                        \
  Q_INVOKABLE void name() {                                                     \
    if (auto handler = name##_handler_) handler();                              \
  }                                                                             \
  void set_##name##_handler(std::function<void()> handler) {                    \
    name##_handler_ = std::move(handler);                                       \
  }                                                                             \
                                                                                \
 private:                                                                       \
  std::function<void()> name##_handler_;

#define TALVOR_APP_STATE_CALLBACK1(name, t1, a1)                                \
 public:                                                                        \
  Q_INVOKABLE void name(t1 a1) {                                                \
    if (auto handler = name##_handler_) handler(std::move(a1));                 \
  }                                                                             \
  void set_##name##_handler(std::function<void(t1)> handler) {                  \
    name##_handler_ = std::move(handler);                                       \
  }                                                                             \
                                                                                \
 private:                                                                       \
  std::function<void(t1)> name##_handler_;

#define TALVOR_APP_STATE_CALLBACK5(name, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5)    \
 public:                                                                            \
  Q_INVOKABLE void name(t1 a1, t2 a2, t3 a3, t4 a4, t5 a5) {                        \
    if (auto handler = name##_handler_) handler(std::move(a1), a2, a3, a4, a5);     \
  }                                                                                 \
  void set_##name##_handler(std::function<void(t1, t2, t3, t4, t5)> handler) {      \
    name##_handler_ = std::move(handler);                                           \
  }                                                                                 \
                                                                                    \
 private:                                                                           \
  std::function<void(t1, t2, t3, t4, t5)> name##_handler_;

class AppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  TALVOR_APP_STATE_PROPERTIES(TALVOR_APP_STATE_Q_PROPERTY)
  TALVOR_APP_STATE_LISTS(TALVOR_APP_STATE_Q_LIST)

 public:
  // The engine's instance, made on first use and owned by the engine (QML
  // never deletes it). QML's singleton factory.
  static AppState* of(QQmlEngine& engine);
  static AppState* create(QQmlEngine* qml, QJSEngine* js);

  // Every property and list back to its value at creation (for tests that
  // share one engine).
  void reset_to_initial();

  // The pictures of this state's thumbnail lists, for the image provider.
  std::shared_ptr<ThumbnailStore> thumbnail_store() const { return thumbnails_; }

 private:
  explicit AppState(QQmlEngine& engine);

  template <class Row>
  RecordListModel<Row>* make_model(QList<Row> rows) {
    return new RecordListModel<Row>(std::move(rows), this);
  }
  TextListModel* make_model(QList<QString> rows) { return new TextListModel(std::move(rows), this); }
  ImageListModel* make_model(QList<QImage> rows) {
    return new ImageListModel(std::move(rows), thumbnails_, this);
  }
  // Views may still read the old model while the change is delivered, so it
  // goes only once control is back in the event loop.
  template <class Model>
  static void replace_model(Model*& slot, Model* next) {
    Model* old = slot;
    slot = next;
    old->deleteLater();
  }

  // Made before the list models below, which register their pictures in it.
  std::shared_ptr<ThumbnailStore> thumbnails_ = std::make_shared<ThumbnailStore>();

  TALVOR_APP_STATE_PROPERTIES(TALVOR_APP_STATE_PROPERTY)
  TALVOR_APP_STATE_LISTS(TALVOR_APP_STATE_LIST)
  TALVOR_APP_STATE_CALLBACKS(TALVOR_APP_STATE_CALLBACK0, TALVOR_APP_STATE_CALLBACK1,
                             TALVOR_APP_STATE_CALLBACK5)
};

}  // namespace talvor
