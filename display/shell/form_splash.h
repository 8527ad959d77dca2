#pragma once
// formSplash: the about window, which is also the start-up check list. The map page's start-up
// messages tick its seventeen items; its last message hides it (not unloads it), so "&About"
// later shows the ticks of that start-up until "OK" unloads it.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "shell/default_instance.h"

class formSplash : public QWidget {
  Q_OBJECT
 public:
  explicit formSplash(QWidget* owner = nullptr);

  void Form_Load();
  void cmdOK_Click();
  // Ticks check item n (1 to 17); a tick is never taken back.
  void Tick(int n);
  bool IsTicked(int n) const { return n >= 1 && n <= 17 && ticked_[n]; }
  // Owned by owner (or by no one), placed at its centre.
  void SetOwner(QWidget* owner);
  // Shown owned by owner, modeless, painted at once.
  void ShowOwnedBy(QWidget* owner);
  // Once the owner is shown: the list, when shown, comes up again above it.
  void ShowAboveOwner();

  // The version line and date: "Version: 1.2.3" CR LF CR LF "Date: M/d/yyyy h:mm:ss AM".
  static QString VersionText(const QString& version, const QDateTime& fileDate);

  QWidget* Shape1 = nullptr;
  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  std::array<QLabel*, 18> imgChk{};     // 1..17
  std::array<QLabel*, 18> lblStatus{};  // 1..17
  std::array<QLabel*, 2> imgChkedBox{};
  QPushButton* cmdOK = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<bool, 18> ticked_{};
};

DefaultInstance<formSplash>& formSplashInstance();
formSplash& Splash();
