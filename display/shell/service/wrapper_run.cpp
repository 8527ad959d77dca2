/*
 * Spawns a program and polls it until it ends or stop() holds. A missing program or a failed spawn
 * returns before the loop, with the reason in startError and exitCode still -1. Events run in each
 * round, so a click can call in here again; the caller must prevent a second run.
 */
#include "shell/service/wrapper_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstring>
#include <vector>

extern char** environ;

WrapperRunResult RunWrapper(const QString& program, const QStringList& arguments, const std::function<bool()>& stop) {
  WrapperRunResult result;
  if (!QFileInfo::exists(program)) {
    result.startError = "The service wrapper " + program + " is missing.";
    return result;
  }
  std::vector<QByteArray> words = {QFile::encodeName(program)};
  for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  // The pointers refer to the buffers in words, which must be complete by now and outlive the
  // spawn.
  for (QByteArray& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, words[0].constData(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    result.startError =
        "The service wrapper " + program + " cannot be started: " + QString::fromLocal8Bit(strerror(error));
    return result;
  }
  result.started = true;
  result.pid = pid;
  // The child is reaped here once it ends; left running when the wait is cut short, it is
  // adopted by the system when the display exits.
  do {
    ++result.count;
    if (stop && stop()) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(100);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.finished = true;
      // A program killed by signal 9 gives 128 + 9 = 137.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  } while (!result.finished);
  return result;
}
