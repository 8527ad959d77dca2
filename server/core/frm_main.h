#pragma once
// The data server without its window: start-up (frmMain.Form__Load), the unit intake, the tray
// menu's actions and the shutdown. The program shell adds the window, the tray icon and the
// tick sound, and plugs the links in through a factory.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "alert_tester.h"
#include "data_store.h"
#include "log_file.h"
#include "packet_worker.h"
#include "record_sinks.h"
#include "server_state.h"
#include "unit_sockets.h"

class frmMain : public QObject {
  Q_OBJECT
 public:
  using LinksFactory = std::function<std::unique_ptr<ServerLinks>(const LinkContext&)>;

  struct Hooks {
    LinksFactory makeLinks;  // null: no links (NullServerLinks)
    std::function<std::unique_ptr<AlertTester>(const QString& zoneFile)> makeAlerts;  // null: the zone file
    std::function<void(const QString&)> notice;  // operator message that must not block
    std::function<void()> tick;                  // play "Tick.wav" from its start
    std::function<void()> beep;
    std::function<void(const QString&)> caption;  // the window caption
    std::function<void(int exitCode)> quit;       // ends the program (after a fatal message)
  };

  explicit frmMain(Hooks hooks, QObject* parent = nullptr);
  ~frmMain() override;

  // Start-up steps 3-18. A failure shows "Error 822490/<n> in frmMain.Form_Load:" CR LF
  // <description> (title "wandorel_server") and returns false; the program then ends.
  bool Form__Load();
  void Form_Unload();

  void mPopEnableMUs_Click();  // unit input off: sockets removed; on: made anew
  void mPopSound_Click();      // saves "Server Sound"
  bool UnitInputEnabled() const { return unitInput_; }
  bool ServerSound() const { return worker_ && worker_->ServerSound; }

  const Module1& State() const { return module1_; }
  const UnitTable& Units() const { return units_; }
  LogWriter& Log() { return logProxy_; }
  ServerLinks* Links() const { return links_.get(); }
  UnitSockets* Sockets() const { return sockets_.get(); }
  // The tick sound: the folder "Alerts" beside the program folder.
  static QString TickFile();

 private:
  // Forwards to "LogFile.txt" once start-up has named it.
  class LogProxy : public LogWriter {
   public:
    void WriteToLog(QString& text) override {
      if (file)
        file->WriteToLog(text);
      else
        text.clear();
    }
    void HoldLines() override {
      if (file) file->HoldLines();
    }
    void ReleaseLines() override {
      if (file) file->ReleaseLines();
    }
    std::unique_ptr<LogFile> file;
  };

  void LoadSteps();
  void LoadSSIDs();
  void Fatal(const QString& message);

  Hooks hooks_;
  Module1 module1_;
  UnitTable units_;
  bool reportFresh_ = false;
  bool unitInput_ = true;
  LogProxy logProxy_;
  std::unique_ptr<ServerLinks> links_;
  std::unique_ptr<AlertTester> alerts_;
  std::unique_ptr<DataStore> store_;
  std::unique_ptr<PacketWorker> worker_;
  std::unique_ptr<UnitSockets> sockets_;
};
