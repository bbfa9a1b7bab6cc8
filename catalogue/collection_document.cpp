// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "catalogue/record_table_model.h"
#include "storage/file/record_reader.h"

namespace {

// Changes to a file come in bursts (a rewrite renames, an import appends many times).
constexpr int kSettleMs = 250;

const char* const kChangedSince = "was changed by another program since; nothing was changed";

// Compares whole records, including bytes in a field that its text does not show, so two records
// that read alike on screen can still count as different.
bool sameBytes(const Selection& a, const Selection& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

CollectionDocument::CollectionDocument(QObject* parent)
    : QObject(parent), model_(new RecordTableModel(this)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &CollectionDocument::fileTouched);
  // start() on a running timer begins the wait anew, so a burst gives one fileTouched(), 250 ms
  // after its last event: events at 0, 100 and 200 ms give a signal at 450 ms.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

const std::vector<Selection>& CollectionDocument::records() const {
  return model_->records();
}

QString CollectionDocument::fileName() const {
  return QFileInfo(path_).fileName();
}

bool CollectionDocument::isCollection(const QString& path) {
  return static_cast<bool>(RecordReader::open(path.toStdString()));
}

std::optional<QString> CollectionDocument::open(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Copied first, because a successful read() overwrites path_. Opening the file already open
  // therefore keeps its undo and redo.
  const QString before = path_;
  if (std::optional<QString> failure = read(absolute)) return failure;
  if (absolute != before) forgetHistory();
  return std::nullopt;
}

std::optional<QString> CollectionDocument::makeEmpty(const QString& path) {
  // O_EXCL makes the test for an existing file and the making of a new one a single step, so a
  // file that appears in between is neither emptied nor replaced. EEXIST counts as success below.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EEXIST) {
    return tr("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (fd >= 0) ::close(fd);
  return std::nullopt;
}

std::optional<QString> CollectionDocument::reload() {
  if (!isOpen()) return std::nullopt;
  return read(path_);
}

// No member is touched until the load has succeeded, which is what lets a failed open() or
// reload() leave the old path, identity and rows in place.
std::optional<QString> CollectionDocument::read(const QString& path) {
  FileResult<LoadedCollection> loaded = loadCollection(path.toStdString());
  if (!loaded) return QString::fromStdString(failureText(loaded.failure()));
  const bool another = path != path_;
  path_ = path;
  identity_ = loaded->identity;
  // Emitted while the model still holds the old records, since a listener's keepChoice() copies
  // their bytes. The clearing for another file comes after it, or the listener would put the old
  // file's choice back.
  emit recordsAboutToBeReplaced();
  // Videos chosen in another file are not looked for in this one.
  if (another) {
    chosen_ = {};
    chosenBytes_.clear();
  }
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

// The document's own changes wake the watcher too, but their reload() has by then taken over the
// new identity, so the look finds `same` and the rows are not reset again.
CollectionDocument::Look CollectionDocument::lookAgain() {
  if (!isOpen()) return {};
  switch (look()) {
    case FileState::same:
      return {};
    case FileState::gone:
      return {Look::gone, {}};
    case FileState::changed:
      break;
  }
  // A failed reload leaves identity_ as it was, so the next look finds the file changed and tries
  // again.
  if (std::optional<QString> failure = reload()) return {Look::unreadable, std::move(*failure)};
  return {Look::readAgain, {}};
}

// The records passed in must be below records().size(), as their bytes are copied without a check.
// With 2 and 5 kept, a search hiding 5, and 7 and 3 now selected, the result is 3, 5, 7: record 2
// is in view and no longer selected, so it drops out.
void CollectionDocument::keepChoice(std::vector<std::uint32_t> selected,
                                    std::optional<std::uint32_t> current, bool standsIn) {
  const std::vector<Selection>& records = this->records();
  // Kept, and hidden by the rows shown: still chosen.
  const auto hidden = [&](std::uint32_t record) {
    return record < records.size() && !model_->rowOf(record);
  };
  for (const std::uint32_t record : chosen_.selected) {
    if (hidden(record)) selected.push_back(record);
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  // With `standsIn` the current video kept before stays as it is. With no current row it stays
  // only while hidden, so one in view that the user has left is given up.
  if (standsIn || !current) {
    const std::optional<std::uint32_t> kept = chosen_.current;
    current = standsIn || (kept && hidden(*kept)) ? kept : std::nullopt;
  }
  chosen_ = {std::move(selected), current};
  chosenBytes_.clear();
  for (const std::uint32_t record : chosen_.selected) chosenBytes_.push_back(records[record]);
  if (chosen_.current) chosenBytes_.push_back(records[*chosen_.current]);
}

// Searches outwards from the old place, the earlier record first at equal distance: from 5 among 8
// records it tries 5, 4, 6, 3, 7, 2, 1, 0.
const CollectionDocument::Choice& CollectionDocument::choiceAgain() {
  const std::vector<Selection>& now = records();
  const auto find = [&](std::uint32_t old, const Selection& bytes) -> std::optional<std::uint32_t> {
    if (old < now.size() && sameBytes(now[old], bytes)) return old;
    // The old place may lie past the end of a file that shrank, and the steps must still reach
    // record 0: from 9 with 4 records left, step 6 reaches record 3 and step 9 record 0.
    const std::size_t farthest = std::max<std::size_t>(old, now.size());
    for (std::size_t step = 1; step <= farthest; ++step) {
      if (old >= step && old - step < now.size() && sameBytes(now[old - step], bytes)) {
        return static_cast<std::uint32_t>(old - step);
      }
      if (old + step < now.size() && sameBytes(now[old + step], bytes)) {
        return static_cast<std::uint32_t>(old + step);
      }
    }
    return std::nullopt;
  };
  Choice again;
  std::vector<Selection> bytes;
  // Walks chosenBytes_ in step with the selected records and moves on even when one is not found,
  // so that after the loop it stands at the current video's bytes.
  std::size_t at = 0;
  for (const std::uint32_t old : chosen_.selected) {
    if (const auto found = find(old, chosenBytes_[at])) {
      again.selected.push_back(*found);
      bytes.push_back(chosenBytes_[at]);
    }
    ++at;
  }
  if (chosen_.current) {
    again.current = find(*chosen_.current, chosenBytes_[at]);
    if (again.current) bytes.push_back(chosenBytes_[at]);
  }
  chosen_ = std::move(again);
  chosenBytes_ = std::move(bytes);
  return chosen_;
}

// Applies the change to the file, reads the file again and only then records the step. `written_`
// tells applyChange() which file this document last left there; it is empty before the first
// change and after forgetHistory().
FileResult<CollectionDocument::Done> CollectionDocument::change(const CollectionChange& change,
                                                                const QString& name) {
  if (!isWritable()) return refusedAsReadOnly();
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
  // Pushed after any clearing of the older steps, so this change can be undone even when those
  // before it no longer can.
  undo_.push_back({change, name});
  redo_.clear();
  written_ = changed->file;
  emit historyChanged();
  // Additions stand at the end, and the count comes from the file just written, which may hold
  // another program's records too. For example, 10 records with 1 removed and 2 added make 11, so
  // the first added has index 9.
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

FileResult<CollectionDocument::Done> CollectionDocument::refusedAsReadOnly() const {
  return refusal(path_.toStdString(), FileStep::open, "may be read, not changed", EACCES);
}

FileResult<CollectionDocument::Done> CollectionDocument::undo() {
  return takeStep(undo_, redo_, false);
}

FileResult<CollectionDocument::Done> CollectionDocument::redo() {
  return takeStep(redo_, undo_, true);
}

// One step serves both ways: the records shown are taken with or without its change, written as a
// whole new file, and the step moves to the other stack. A refusal, or a failure that left the
// file alone, keeps it where it was.
FileResult<CollectionDocument::Done> CollectionDocument::takeStep(std::vector<Step>& from,
                                                                  std::vector<Step>& to,
                                                                  bool forward) {
  if (!isOpen() || from.empty()) {
    return refusal(path_.toStdString(), FileStep::changed, "there is nothing to go back or on to");
  }
  if (readOnly_) return refusedAsReadOnly();
  Step& step = from.back();
  // The records held are the file's only while it is the one this document last wrote.
  if (!written_ || !(identity_ == *written_)) return refusedAsChanged();
  const std::optional<std::vector<Selection>> records =
      forward ? withChange(this->records(), step.change)
              : withoutChange(this->records(), step.change);
  if (!records) return refusedAsChanged();
  const FileResult<ChangeDone> replaced = replaceRecords(path_.toStdString(), *records, *written_);
  if (!replaced) {
    // `step` refers into `from`, which forgetHistory() empties, so it must not be used after this.
    if (replaced.failure().changeMade) {
      forgetHistory();
      reload();
    }
    return replaced.failure();
  }
  // Together with the reload this makes written_ and identity_ agree again, which the next undo or
  // redo requires.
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
  // Events for other files in the folder arrive as well; look() then finds the same identity and
  // nothing is read.
  watcher_.addPath(QFileInfo(path_).absolutePath());
}

void CollectionDocument::updateReadOnly() {
  // A change writes a new file beside the old one: it needs the folder as well as the file.
  const std::string file = path_.toStdString();
  // Follows symbolic links, so that for a link the folder checked is the one holding the real
  // file. It is empty when the file does not exist, and the path itself is used then.
  const QString target = QFileInfo(path_).canonicalFilePath();
  const std::string folder =
      QFileInfo(target.isEmpty() ? path_ : target).absolutePath().toStdString();
  // Putting a new entry in a folder takes both write and search permission on it.
  readOnly_ = ::access(file.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0;
}

// Each edit carries the record as the user saw it beside the new one. With records 2 and 5 given
// and only the second altered, the change holds one edit, for 5.
CollectionChange CollectionDocument::editOf(const std::vector<std::uint32_t>& indices,
                                            const std::vector<Selection>& before,
                                            const std::vector<Selection>& after) {
  CollectionChange edit;
  for (std::size_t i = 0; i < indices.size() && i < before.size() && i < after.size(); ++i) {
    if (!sameBytes(after[i], before[i])) edit.edits.push_back({{indices[i], before[i]}, after[i]});
  }
  return edit;
}

// The bytes are copied now, so a reload while the user is being asked does not alter which videos
// the removal means.
CollectionChange CollectionDocument::removalOf(const std::vector<std::uint32_t>& indices) const {
  CollectionChange removal;
  for (const std::uint32_t index : indices) removal.removals.push_back({index, records()[index]});
  return removal;
}

CollectionDocument::Repairs CollectionDocument::repairs() const {
  Repairs repairs;
  const std::vector<Selection>& records = this->records();
  for (std::uint32_t index = 0; index < records.size(); ++index) {
    if (!isDamaged(records[index])) continue;
    // repairRecord() mends this copy in place, leaving the model's record as the edit's old side.
    // A record with two mended fields gives two entries in `fields` but one edit.
    Selection mended = records[index];
    for (RepairedField& field : repairRecord(mended)) repairs.fields.emplace_back(index, field);
    repairs.change.edits.push_back({{index, records[index]}, mended});
  }
  return repairs;
}
