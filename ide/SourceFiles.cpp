#include "ide/SourceFiles.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QTimer>

namespace velkaro::ide {

namespace {

// Another program's save is often several steps (write a temporary file, rename it, set its
// time): the file is looked at once they are over.
constexpr int SettleMs = 50;

} // namespace

TSourceFiles::TSourceFiles(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), pending_(new QTimer(this)) {
    pending_->setSingleShot(true);
    pending_->setInterval(SettleMs);
    connect(pending_, &QTimer::timeout, this, &TSourceFiles::Check);
    // A file renamed over another one (the way most programs save) drops the watch of the old
    // file: the folder's own watch sees the new one arrive.
    connect(watcher_, &QFileSystemWatcher::fileChanged, pending_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, pending_, qOverload<>(&QTimer::start));
    // Coming back to the editor, the files are looked at, whatever the watches saw.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) pending_->start();
                });
}

TSourceFiles::~TSourceFiles() = default;

int TSourceFiles::IndexOf(const QString& path) const {
    if (path.isEmpty()) return -1;
    const QString key = CanonicalPath(path);
    for (size_t i = 0; i < files_.size(); ++i)
        if (!files_[i]->Path.isEmpty() && files_[i]->Canonical == key) return static_cast<int>(i);
    return -1;
}

TSourceFile& TSourceFiles::Add(TSourceFile file) {
    file.TabIndex = Count();
    if (!file.Path.isEmpty()) file.Canonical = CanonicalPath(file.Path);
    file.Seen = file.Stamp;
    files_.push_back(std::make_unique<TSourceFile>(std::move(file)));
    Watch(*files_.back());
    return *files_.back();
}

void TSourceFiles::Remove(int index) {
    const QString path = At(index).Path;
    files_.erase(files_.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < files_.size(); ++i)
        files_[i]->TabIndex = static_cast<int>(i);
    if (!path.isEmpty() && IndexOf(path) < 0) watcher_->removePath(path);
}

void TSourceFiles::Written(int index, const QString& path, const DiskStamp& stamp) {
    TSourceFile& file = At(index);
    if (file.Path != path && !file.Path.isEmpty()) watcher_->removePath(file.Path);
    file.Path = path;
    file.Canonical = CanonicalPath(path);
    file.Stamp = file.Seen = stamp;
    file.Disk = DiskState::Same;
    // The save replaced the file by a new one: its watch went with the old one.
    Watch(file);
}

void TSourceFiles::Reloaded(int index, const DiskStamp& stamp) {
    TSourceFile& file = At(index);
    file.Stamp = file.Seen = stamp;
    file.Disk = DiskState::Same;
    Watch(file);
}

bool TSourceFiles::DiffersOnDisk(int index) {
    const TSourceFile& file = At(index);
    if (file.Path.isEmpty()) return false;
    const DiskStamp now = StatFile(file.Path);
    if (!now.Exists || !now.Regular || now.SameState(file.Stamp)) return false;
    const std::optional<QByteArray> digest = DigestOfFile(file.Path);
    return !digest || *digest != file.Stamp.Digest;
}

void TSourceFiles::Watch(const TSourceFile& file) {
    if (file.Path.isEmpty()) return;
    if (QFileInfo::exists(file.Path) && !watcher_->files().contains(file.Path))
        watcher_->addPath(file.Path);
    const QString folder = QFileInfo(file.Path).absolutePath();
    if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
}

void TSourceFiles::Check() {
    for (int i = 0; i < Count(); ++i)
        CheckFile(i);
}

void TSourceFiles::CheckFile(int index) {
    TSourceFile& file = At(index);
    if (file.Path.isEmpty()) return;
    Watch(file);
    DiskStamp now = StatFile(file.Path);
    if (!now.Exists) {
        file.Seen = now;
        if (file.Disk != DiskState::Deleted) {
            file.Disk = DiskState::Deleted;
            emit DiskChanged(index);
        }
        return;
    }
    if (now.SameState(file.Seen) && file.Disk != DiskState::Deleted) return; // nothing new
    if (!now.Regular) return; // a device written in place: nothing to compare
    const std::optional<QByteArray> digest = DigestOfFile(file.Path);
    if (!digest) return; // being written, or unreadable for now: looked at again next time
    now.Digest = *digest;
    file.Seen = now;
    const DiskState before = file.Disk;
    if (now.Digest == file.Stamp.Digest) {
        // Touched, or written back as it was: nothing changed for the tab.
        file.Stamp = now;
        file.Disk = DiskState::Same;
    } else {
        file.Disk = DiskState::Changed;
    }
    if (file.Disk != before || file.Disk == DiskState::Changed) emit DiskChanged(index);
}

} // namespace velkaro::ide
