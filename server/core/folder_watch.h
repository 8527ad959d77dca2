#pragma once
// Tells which entries of a folder (the unit folders of the data folder) were moved, removed or
// made since it was last asked, so that a held file's folder is looked up by its path only when
// it may no longer be the folder at that path. Where no watch can be set (the system's limit of
// watches is reached, a file system that reports nothing), every entry counts as changed each
// time, and callers check them all as they would without a watch.
#include <QSet>
#include <QString>

class FolderWatch {
 public:
  explicit FolderWatch(QString folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  struct Changes {
    bool all = false;     // anything may have changed unseen
    QSet<QString> names;  // entries moved, removed or made (when not all)
  };
  // What changed since the last call (one read of the watch when nothing did).
  Changes Take();

 private:
  void Watch();

  QString folder_;
  int fd_ = -1;
  int watch_ = -1;
};
