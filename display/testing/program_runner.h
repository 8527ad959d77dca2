#pragma once
// Runs the built programs for end-to-end tests of the display: each with the test's folders,
// offscreen, and the web site on a free loopback port.
#include <QDir>
#include <QProcess>
#include <QString>
#include <memory>

#include "server_process.h"
#include "test_wait.h"

class ProgramRunner {
 public:
  explicit ProgramRunner(QString root) : root_(std::move(root)) {}

  static QString Bin(const QString& name) {
    return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + "/" + name;
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    env.insert("WANDOREL_COMMON_APPDATA", root_ + "/common");
    env.insert("XDG_DATA_HOME", root_ + "/data");
    env.insert("XDG_CONFIG_HOME", root_ + "/config");
    env.insert("XDG_RUNTIME_DIR", root_ + "/runtime");
    QDir().mkpath(root_ + "/runtime");
    return env;
  }

  std::unique_ptr<QProcess> StartDisplay(const QProcessEnvironment& env) const {
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->start(Bin("wandorel"), {});
    program->waitForStarted(TestWait::kEventMs);
    return program;
  }

  // The web site on a free port; its host:port for "Web Site".
  QString StartSite() {
    const quint16 port = LocalPorts::FreeTcpPort();
    site_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    site_.start(Bin("wandorel_site"),
                {"--listen", "127.0.0.1:" + QString::number(port), "--outbox", root_ + "/outbox.mbox"});
    site_.waitForStarted(TestWait::kEventMs);
    return "127.0.0.1:" + QString::number(port);
  }

  ~ProgramRunner() {
    if (site_.state() != QProcess::NotRunning) {
      site_.kill();
      site_.waitForFinished(5000);
    }
  }

 private:
  QString root_;
  QProcess site_;
};
