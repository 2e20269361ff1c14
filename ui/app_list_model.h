#pragma once
// The list models of AppState. A model never changes after it is made: the
// state replaces a list by making a new model, so every view rebuilds its rows.
#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

#include "ui/app_state_rows.h"

namespace talvor {

// What QML sees of every list: rows with named roles, `count` and `get(i)`.
class AppListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count CONSTANT)

 public:
  using QAbstractListModel::QAbstractListModel;

  int count() const { return rowCount(); }
  // Row i as QML reads it: a text, a picture's source, or an object of the
  // record's fields. A row the model does not hold reads as an empty one.
  Q_INVOKABLE virtual QVariant get(int /*row*/) const { return empty_row(); }
  // Every row as get() gives it.
  QVariantList to_variant_list() const;

 protected:
  virtual QVariant empty_row() const { return {}; }
  bool holds(int row) const { return row >= 0 && row < rowCount(); }
};

// Rows of one text each; the role is `text` (and `modelData` in delegates).
class TextListModel final : public AppListModel {
 public:
  TextListModel(QList<QString> rows, QObject* parent);
  const QList<QString>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  QVariant get(int row) const override;

 protected:
  QVariant empty_row() const override { return QString(); }

 private:
  QList<QString> rows_;
};

// Rows of record fields; each field is a role of its own name.
template <class Row>
class RecordListModel final : public AppListModel {
 public:
  RecordListModel(QList<Row> rows, QObject* parent) : AppListModel(parent), rows_(std::move(rows)) {}
  const QList<Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !holds(index.row())) return {};
    QVariant out;
    int r = Qt::UserRole;
    visit_fields(rows_[index.row()], [&](const char*, const auto& field) {
      if (r++ == role) out = QVariant::fromValue(field);
    });
    return out;
  }
  QHash<int, QByteArray> roleNames() const override {
    QHash<int, QByteArray> names;
    int r = Qt::UserRole;
    const Row empty{};
    visit_fields(empty, [&](const char* name, const auto&) { names.insert(r++, name); });
    return names;
  }
  QVariant get(int row) const override { return holds(row) ? to_map(rows_[row]) : empty_row(); }

 protected:
  QVariant empty_row() const override { return to_map(Row{}); }

 private:
  static QVariantMap to_map(const Row& row) {
    QVariantMap map;
    visit_fields(row, [&](const char* name, const auto& field) {
      map.insert(QString::fromLatin1(name), QVariant::fromValue(field));
    });
    return map;
  }
  QList<Row> rows_;
};

// The pictures of every thumbnail list an engine holds, by generation, for
// the image provider (which may ask from a loader thread).
class ThumbnailStore {
 public:
  using Images = std::shared_ptr<const QList<QImage>>;
  quint64 add(Images images);
  void remove(quint64 generation);
  // A null image when the generation or row is gone.
  QImage find(quint64 generation, int row) const;

 private:
  mutable std::mutex mutex_;
  quint64 next_ = 1;
  QHash<quint64, Images> sets_;
};

// Rows of pictures. QML reads each row as an image source (role `source`):
// "image://talvor/thumbnail/<generation>/<row>", or "" for an empty entry.
class ImageListModel final : public AppListModel {
 public:
  ImageListModel(QList<QImage> rows, std::shared_ptr<ThumbnailStore> store, QObject* parent);
  ~ImageListModel() override;
  const QList<QImage>& rows() const { return *images_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  QVariant get(int row) const override;

 protected:
  QVariant empty_row() const override { return QString(); }

 private:
  QString source(int row) const;
  std::shared_ptr<ThumbnailStore> store_;
  ThumbnailStore::Images images_;
  quint64 generation_ = 0;
};

}  // namespace talvor
