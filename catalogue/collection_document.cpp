// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_document.h"

#include <unistd.h>

#include <QFileInfo>
#include <string>
#include <utility>

#include "catalogue/record_table_model.h"

namespace {

// Changes to a file come in bursts (a rewrite renames, an import appends many times).
constexpr int kSettleMs = 250;

const char* const kChangedSince = "was changed by another program since; nothing was changed";

}  // namespace

CollectionDocument::CollectionDocument(QObject* parent)
    : QObject(parent), model_(new RecordTableModel(this)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &CollectionDocument::fileTouched);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

const std::vector<Selection>& CollectionDocument::records() const {
  return model_->records();
}

std::optional<QString> CollectionDocument::open(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QString before = path_;
  if (std::optional<QString> failure = read(absolute)) return failure;
  if (absolute != before) forgetHistory();
  return std::nullopt;
}

std::optional<QString> CollectionDocument::reload() {
  if (!isOpen()) return std::nullopt;
  return read(path_);
}

std::optional<QString> CollectionDocument::read(const QString& path) {
  FileResult<LoadedCollection> loaded = loadCollection(path.toStdString());
  if (!loaded) return QString::fromStdString(failureText(loaded.failure()));
  path_ = path;
  identity_ = loaded->identity;
  emit recordsAboutToBeReplaced();
  model_->setRecords(std::move(loaded->records));
  updateReadOnly();
  watch();
  return std::nullopt;
}

CollectionDocument::FileState CollectionDocument::look() const {
  const std::optional<RecordFileIdentity> now = identityOfFile(path_.toStdString().c_str());
  if (!now) return FileState::gone;
  return *now == identity_ ? FileState::same : FileState::changed;
}

FileResult<CollectionDocument::Done> CollectionDocument::change(const CollectionChange& change,
                                                                const QString& name) {
  const FileResult<ChangeDone> changed = applyChange(path_.toStdString(), change, written_);
  if (!changed) {
    if (changed.failure().changeMade) forgetHistory();
    if (changed.failure().changeMade || changed.failure().step == FileStep::changed) reload();
    return changed.failure();
  }
  reload();
  // Changed by another program since this document last wrote it: the earlier steps no longer
  // find their records.
  if (!changed->wasExpected) undo_.clear();
  undo_.push_back({change, name});
  redo_.clear();
  written_ = changed->file;
  emit historyChanged();
  const auto records = static_cast<std::uint64_t>(changed->file.size) / sizeof(Selection);
  return Done{static_cast<std::uint32_t>(records - change.additions.size()),
              QString::fromStdString(changed->backup)};
}

void CollectionDocument::nameLastChange(const QString& name) {
  if (undo_.empty()) return;
  undo_.back().name = name;
  emit historyChanged();
}

FileResult<CollectionDocument::Done> CollectionDocument::refusedAsChanged() const {
  return FileFailure{FileStep::changed, 0, path_.toStdString(), kChangedSince};
}

FileResult<CollectionDocument::Done> CollectionDocument::undo() {
  return takeStep(undo_, redo_, false);
}

FileResult<CollectionDocument::Done> CollectionDocument::redo() {
  return takeStep(redo_, undo_, true);
}

FileResult<CollectionDocument::Done> CollectionDocument::takeStep(std::vector<Step>& from,
                                                                  std::vector<Step>& to,
                                                                  bool forward) {
  if (!isOpen() || from.empty()) {
    return refusal(path_.toStdString(), FileStep::changed, "there is nothing to go back or on to");
  }
  Step& step = from.back();
  // The records held are the file's only while it is the one this document last wrote.
  if (!written_ || !(identity_ == *written_)) return refusedAsChanged();
  const std::optional<std::vector<Selection>> records =
      forward ? withChange(this->records(), step.change)
              : withoutChange(this->records(), step.change);
  if (!records) return refusedAsChanged();
  const FileResult<ChangeDone> replaced = replaceRecords(path_.toStdString(), *records, *written_);
  if (!replaced) {
    if (replaced.failure().changeMade) {
      forgetHistory();
      reload();
    }
    return replaced.failure();
  }
  written_ = replaced->file;
  reload();
  to.push_back(std::move(step));
  from.pop_back();
  emit historyChanged();
  return Done{static_cast<std::uint32_t>(records->size()),
              QString::fromStdString(replaced->backup)};
}

void CollectionDocument::forgetHistory() {
  undo_.clear();
  redo_.clear();
  written_.reset();
  emit historyChanged();
}

void CollectionDocument::watch() {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  // The folder too: a rewrite puts another file at the name, and the watch of the old one ends.
  watcher_.addPath(path_);
  watcher_.addPath(QFileInfo(path_).absolutePath());
}

void CollectionDocument::updateReadOnly() {
  // A change writes a new file beside the old one: it needs the folder as well as the file.
  const std::string file = path_.toStdString();
  const QString target = QFileInfo(path_).canonicalFilePath();
  const std::string folder =
      QFileInfo(target.isEmpty() ? path_ : target).absolutePath().toStdString();
  readOnly_ = ::access(file.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0;
}
