// The open source files, in the order of their tabs, one per file: a file is known by its
// canonical path, however it was named. The files on disk are watched: a file another program
// changed or deleted is marked and reported, once per change.
#pragma once

#include "ide/SourceFile.h"

#include <QObject>

#include <memory>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace velkaro::ide {

class TSourceFiles : public QObject {
    Q_OBJECT
  public:
    explicit TSourceFiles(QObject* parent = nullptr);
    ~TSourceFiles() override;

    int Count() const { return static_cast<int>(files_.size()); }
    TSourceFile& At(int index) { return *files_.at(static_cast<size_t>(index)); }
    const TSourceFile& At(int index) const { return *files_.at(static_cast<size_t>(index)); }
    // The tab of a file, however its path is spelled; -1 when it is not open (or path is empty).
    int IndexOf(const QString& path) const;

    // Appends a file (a new text when its path is empty) as the last tab; answers it.
    TSourceFile& Add(TSourceFile file);
    void Remove(int index);
    // The tab's file has been written: under path (a new name after Save As), as stamp.
    void Written(int index, const QString& path, const DiskStamp& stamp);
    // The tab's text was read anew from its file.
    void Reloaded(int index, const DiskStamp& stamp);

    // Whether the file on disk holds other bytes than when the tab last read or wrote it (a
    // deleted file does not: saving writes it anew).
    bool DiffersOnDisk(int index);

    // Looks at every file on disk now; the watcher's reports come here after a short delay,
    // which gathers the several reports of one save by another program.
    void Check();

  signals:
    // A file's Disk state changed: another program changed it (Changed; the bytes on disk are
    // not the tab's), deleted it (Deleted), or it came back as it was (Same).
    void DiskChanged(int index);

  private:
    void Watch(const TSourceFile& file);
    void CheckFile(int index);

    std::vector<std::unique_ptr<TSourceFile>> files_;
    QFileSystemWatcher* watcher_;
    QTimer* pending_;
};

} // namespace velkaro::ide
