#pragma once
// formZoneOptions: asks for a zone's description and days (and shows a daily time window)
// before its shape is drawn or edited. Writes the description and the day mask into the current
// zone values as the user types and clicks; the times are shown only, never written back.
#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class formZoneOptions : public QDialog {
  Q_OBJECT
 public:
  explicit formZoneOptions(QWidget* parent = nullptr);

  // Mode "Add" or "Mod": "Edit Shape", "Cancel", or an empty text when closed without a button.
  QString Execute(const QString& Mode);
  // Steps of Execute before the dialog is shown (tests drive the controls from here).
  void Prepare(const QString& Mode);

  void cmdCmd_Click(int Index);
  void cbDayOfWeek_Click(int Index);
  void cHr1_Click();
  void txtDescription_Change();
  void txtDescription_Click();
  void txtDescription_KeyPress();
  void UpdateButtons();

  QLineEdit* txtDescription = nullptr;
  std::array<QCheckBox*, 8> cbDayOfWeek{};  // 1 to 7, Sunday first
  QComboBox* cHr1 = nullptr;
  QComboBox* cMin1 = nullptr;
  QComboBox* cHr2 = nullptr;
  QComboBox* cMin2 = nullptr;
  std::array<QPushButton*, 2> cmdCmd{};  // 0 Cancel, 1 Edit Shape / Add Shape

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitHourLists(QWidget* frame);
  void SetDescriptionColour(bool black);
  void SetTimesFromZone();
  void ClearTimes();

  QString result_;
  bool descriptionEdited_ = false;
  bool descriptionBlack_ = false;
};

// The dialog of the zone commands: made on first use and kept.
formZoneOptions& ZoneOptionsDialog();
