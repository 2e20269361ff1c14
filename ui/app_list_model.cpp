#include "ui/app_list_model.h"

namespace talvor {

QVariantList AppListModel::to_variant_list() const {
  QVariantList out;
  for (int i = 0; i < rowCount(); ++i) out.append(get(i));
  return out;
}

// ---- texts -------------------------------------------------------------------

TextListModel::TextListModel(QList<QString> rows, QObject* parent)
    : AppListModel(parent), rows_(std::move(rows)) {}

int TextListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !holds(index.row()) || role != Qt::UserRole) return {};
  return rows_[index.row()];
}

QHash<int, QByteArray> TextListModel::roleNames() const { return {{Qt::UserRole, "text"}}; }

QVariant TextListModel::get(int row) const { return holds(row) ? rows_[row] : QString(); }

// ---- pictures ------------------------------------------------------------------

quint64 ThumbnailStore::add(Images images) {
  std::lock_guard lock(mutex_);
  const quint64 generation = next_++;
  sets_.insert(generation, std::move(images));
  return generation;
}

void ThumbnailStore::remove(quint64 generation) {
  std::lock_guard lock(mutex_);
  sets_.remove(generation);
}

QImage ThumbnailStore::find(quint64 generation, int row) const {
  std::lock_guard lock(mutex_);
  const auto it = sets_.constFind(generation);
  if (it == sets_.constEnd() || row < 0 || row >= (*it)->size()) return {};
  return (**it)[row];
}

ImageListModel::ImageListModel(QList<QImage> rows, std::shared_ptr<ThumbnailStore> store,
                               QObject* parent)
    : AppListModel(parent),
      store_(std::move(store)),
      images_(std::make_shared<const QList<QImage>>(std::move(rows))),
      generation_(store_->add(images_)) {}

ImageListModel::~ImageListModel() { store_->remove(generation_); }

int ImageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(images_->size());
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !holds(index.row()) || role != Qt::UserRole) return {};
  return source(index.row());
}

QHash<int, QByteArray> ImageListModel::roleNames() const { return {{Qt::UserRole, "source"}}; }

QVariant ImageListModel::get(int row) const { return holds(row) ? source(row) : QString(); }

// An empty entry has no source at all: a source that gives a null picture
// makes the image element warn.
QString ImageListModel::source(int row) const {
  if ((*images_)[row].isNull()) return {};
  return QStringLiteral("image://talvor/thumbnail/%1/%2").arg(generation_).arg(row);
}

}  // namespace talvor
