#pragma once
// formMain: the display's main window. One object for the whole run, made by main() (or a test
// fixture) and never remade. Its members are declared here in one block per subsystem and
// defined in the folder of the code that owns them: shell/ (start-up, layout, menus, options,
// keys, alerts, service control, editors), data/ (unit data, server link, timeline, tables,
// "Been Here?"), map/ (page bridge, geometry, tiles, zones). Heavy work lives in plain classes
// of those folders; the members here are the entry points the rest of the display calls.
#include <QDateTimeEdit>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

class PageBrowser;
class AlertPlayer;
class QCheckBox;

class formMain : public QWidget {
  Q_OBJECT
 public:
  explicit formMain(QWidget* parent = nullptr);
  ~formMain() override;

  // ======== shell: start-up, shutdown, menus, options, window frame, layout ========
  void Form_Load();
  void Form_Resize();
  void Form_Unload();
  void ShowPopupMenu(bool Enable);
  void pctMenu_Click();
  void Pan(double Lat, double Lon);  // one "TxtP" write
  void LastUpdateTimer_Timer();
  void mnuOptionsContactPointsArray_Click(int Index);
  void mnuPopupDsplyMaxSpeed_Click();
  // Handles the page message "S" n (start-up steps of the map page).
  void PageStartupStep(int n);

  QWidget* WB = nullptr;          // the map browser as a widget (placement)
  PageBrowser* WBPage = nullptr;  // the same browser as a page (fields, messages)
  QLabel* lblCaption = nullptr;
  QLabel* lblMenu = nullptr;
  QWidget* frameTimeLine = nullptr;
  // ======== end shell ========

  // ======== shell 2: hot keys, keyboard help, alert sounds, service control, editors ========
  void Alert();
  void FocusGetter_LostFocus();
  // Hot keys and focus keeper (shell/keys/). CreateHotKeys makes FocusGetter, starts
  // tmrFocusGetter and the key preview; Form_Load calls it.
  void CreateHotKeys();
  QCheckBox* FocusGetter();
  void tmrFocusGetter_Timer();
  void Form_KeyDown(int KeyCode, int Shift);
  // Keyboard help (shell/help/). CreateKeyboardHelp makes the "kbd" and "tbl" buttons and their
  // panels; Form_Load calls it. HideHelpPanels hides both (the page's mouse-move message).
  void CreateKeyboardHelp();
  void pctHelp_1_MouseMove();
  void pctHelp_2_MouseMove();
  void lblKey_MouseMove(int Index);
  void HideHelpPanels();
  QWidget* HelpPanel(int Index);  // 1 pctKeyboard, 2 pctKeyList
  // Alert sound (shell/alerts/).
  AlertPlayer& MMC();
  void MMC_Done();
  void PersistTimer_Timer();
  void Persist_Check();
  void DisableAlertSignal();
  void UpdateAlertMenus();
  QString AlertMenuCaption();
  void mnuOptionsAlertEnabledArray_Click(int Index);
  void mnuOptionsAlertSoundArray_Click(int Index);
  void mnuOptionsAlertTest_Click();
  // Data server service control (shell/service/) and demo mode (shell/demo/).
  // Runs the service wrapper; the transcript, and the wrapper's exit code when asked.
  QString RunServiceWrapper(const QStringList& Arguments, int* exitCode = nullptr);
  bool ServiceWrapperPending();
  void mnuOptionsDataServerInstall_Click();
  void mnuOptionsDataServerStart_Click();
  void mnuOptionsDataServerStop_Click();
  void mnuOptionsDataServerUninstall_Click();
  void mnuOptionsDemoMode_Click();
  // ======== end shell 2 ========

  // ======== data: unit data, server link, data frames, timeline, pickers ========
  void EnumerateMUs();
  void ConnectServerLink();
  void MapReload();
  void ClearUnitData();
  void Timeline_Resize();
  void DTP_LostFocus(int Index);
  void SetDTPFormat(int Index);
  // Makes the two date pickers DTP(0) and DTP(1) inside the main window.
  void CreateDatePickers();
  // Closes the three server-link sockets (shutdown).
  void CloseServerLink();

  std::array<QDateTimeEdit*, 2> DTP{};
  // ======== end data ========

  // ======== timeline interaction, tables, "Been Here?" ========
  void TimeCursorFromPage(int32_t worldX, int32_t worldY);
  void PageClick();
  // ======== end timeline interaction ========

  // ======== map: page bridge, popup and view commands, geometry, tiles ========
  // The page message dispatcher: true cancels the navigation (every page message).
  bool WB_BeforeNavigate2(const QString& url);
  void mnuPopupPanorama_Click();
  void mnuPopupStreetView_Click();
  void mnuPopupDsplyDataPoints_Click();
  void mnuPopupBeenHere_Click();
  void mnuPopupZoneFinish_Click();
  void mnuPopupZoneCancel_Click();
  void mnuPopupZoneDeleteVertex_Click();
  void mnuViewFit_Click();
  void mnuViewFitToMU_Array_Click(int Index);
  void mnuViewMapTypeArray_Click(int Index);
  void mnuViewMapData_Click();
  void mnuViewTrackingData_Click();
  void mnuViewZones_Click();
  void mnuViewTimeline_Click();
  // ======== end map ========

  // ======== zones: zone file, zone menus and commands ========
  void LoadZones();
  void SaveZones();
  void mnuZonesAdd_Click();
  void mnuZonesDeleteAllZones_Click();
  void mnuZonesChange_Click();
  void MessageLoopTimer_Timer();
  // ======== end zones ========
};

// The one main window (set by its constructor, cleared by its destructor).
formMain* MainForm();
