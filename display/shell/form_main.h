#pragma once
// formMain: the display's main window. One object for the whole run, made by main() (or a test
// fixture) and never remade. Its members are declared here in one block per subsystem and
// defined in the folder of the code that owns them: shell/ (start-up, layout, menus, options,
// keys, alerts, service control, editors), data/ (unit data, server link, timeline, tables,
// "Been Here?"), map/ (page bridge, geometry, tiles, zones). Heavy work lives in plain classes
// of those folders; the members here are the entry points the rest of the display calls.
#include <QByteArray>
#include <QDateTimeEdit>
#include <QHash>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "shell/caption_label.h"

class AlertPlayer;
class DataPointArray;
class LongArray2D;
class PageBrowser;
class RunError;
class QTimer;
class QUdpSocket;
class QTcpSocket;
struct ServerLinkState;
struct IntakeState;
class QPushButton;
class TimelineStrip;
class QCheckBox;

class formMain : public QWidget {
  Q_OBJECT
 public:
  explicit formMain(QWidget* parent = nullptr);
  ~formMain() override;

  // ======== shell: start-up, shutdown, menus, options, window frame, layout ========
  // Start-up and shutdown. Form_Initialize answers false when this copy must end at once
  // (another copy runs, or the single-instance guard failed).
  bool Form_Initialize();
  void Form_Load();
  void Form_Unload();
  // Closes the main window (runs Form_Unload once) and ends the program.
  void UnloadMain();
  bool Unloaded() const { return unloaded_; }
  // The start-up ended on an error (its message shown): the program ends with status 1.
  bool FailedToStart() const { return failedToStart_; }
  // After a fatal error whose message is shown: the shutdown runs without saving, every window
  // goes while the application object still exists, and the process ends with exitCode.
  [[noreturn]] void EndAfterFatalError(int exitCode);

  // Unit and hotspot list menus.
  void LoadMobileUnits();
  void LoadSSIDs();
  void LoadSecureSSIDs();

  // Menus.
  void ShowPopupMenu(bool Enable);
  void PageStartupStep(int n);  // the page message "S" n
  // Called once the map page has reported the end of its start-up.
  std::function<void()> onStartupFinished;

  // Data and list options.
  void mnuHelpHelp_Click();
  void mnuHelpFAQs_Click();
  void mnuHelpAbout_Click();
  void mnuExit_Click();
  void mnuViewReload_Click();
  void mnuPopupDsplyMaxSpeed_Click();
  void mnuOptionsContactPointsArray_Click(int Index);
  void mnuoptionsOnStartupLoadArray_Click(int Index);
  void mnuOptionsOnUpdateArray_Click(int Index);
  void mnuOptionsMUArray_Click(int Index);
  void SaveMUArray();
  void mnuOptionsMUEdit_Click();
  void mnuOptionsPortBase_Click();
  void mnuOptionsUOM_Array_Click(int Index);
  void mnuOptionsSecureHotSpotsEdit_Click();
  void mnuOptionsHotSpotsEdit_Click();
  void mnuOptionsHotSpotsChange_Click();
  void HotSpotsChange(QString& Mode, bool Keep);

  // Alert options and recipients.
  void mnuAlertsStaleArray_Click(int Index);
  void mnuAlertsNOW_Click();
  void mnuAlertsNOW_Clr_Click();
  void mnuAlertsNOW_Set_Click();
  void mnuAlertsNOW_Array_Click(int Index);
  void mnuAlertsEmailMe_Click();
  void mnuAlertsTextMePhone_Click();
  void mnuAlertsTextMeProviderArray_Click(int Index);
  // The start-up form of the carrier choice: mark, name and domain, custom item; no saves.
  void ApplyStoredProvider(int Index);

  // Window frame and modes.
  void pctButton_FullScreen_Click();
  void pctButton_Minimize_Click();
  void pctButton_Normal_Click();
  void pctButton_Maximize_Click();
  void pctButton_Exit_Click();
  // Sizer drags: the pointer's global position in pixels (X11 moves windows asynchronously, so
  // positions within the piece would lag behind).
  void pctSizer_MouseDown(int Index, QPoint globalPos);
  void pctSizer_MouseMove(int Index, QPoint globalPos);
  void pctSizer_MouseUp(int Index, QPoint globalPos);
  void pctMenu_Click();
  void Form_Click();
  void Form_DblClick();
  void LastUpdateTimer_Timer();
  void lblCaption_Change();
  // The browser in front of the window's overlays (panorama) or behind everything (map); the
  // caption strip, menu button, pickers, help buttons, title buttons and sizers stay usable, and
  // the caption's measuring label stays hidden behind the browser.
  void PutBrowserInFront(bool front);

  // Layout.
  void Form_Resize();
  void Pan(double Lat, double Lon);  // one "TxtP" write

  QWidget* WB = nullptr;          // the map browser as a widget (placement)
  PageBrowser* WBPage = nullptr;  // the same browser as a page (fields, messages)
  CaptionLabel* lblCaption = nullptr;
  QLabel* txtCaption = nullptr;
  QWidget* Picture1 = nullptr;
  QWidget* Picture2 = nullptr;
  QWidget* pctMenu = nullptr;
  QLabel* lblMenu = nullptr;
  QWidget* pctButton_Minimize = nullptr;
  QWidget* pctButton_Normal = nullptr;
  QWidget* pctButton_Maximize = nullptr;
  QWidget* pctButton_FullScreen = nullptr;
  QWidget* pctButton_Exit = nullptr;
  std::array<QWidget*, 32> pctSizer{};
  std::array<QWidget*, 2> X_Center{};
  QWidget* frameTimeLine = nullptr;
  QWidget* lineTimeLineBorder = nullptr;
  QWidget* imgReload = nullptr;  // the timeline's invisible "Reload Timeline" click area
  QTimer* LastUpdateTimer = nullptr;
  std::shared_ptr<AlertPlayer> MMC;  // the alert sound player

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void CreateShellControls();
  void StartupFailed(const RunError& error);
  bool unloaded_ = false;
  bool loaded_ = false;
  bool failedToStart_ = false;
  bool endingOnFatalError_ = false;
  QString startupFailure_;  // the start-up's error message, not shown a second time

 public:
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
  void MMC_Done();
  void PersistTimer_Timer();
  void Persist_Check();
  void DisableAlertSignal();
  void UpdateAlertMenus();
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
  // The list editors (modeless, owned by the main window).
  void OpenMobileUnitEditor();
  void OpenHotSpotsEditor();
  void OpenSecureHotSpotsEditor(const QString& caption);
  // ======== end shell 2 ========

  // ======== data: unit data, server link, data frames, timeline, pickers ========
  void EnumerateMUs();
  // Says once which enabled entries the requests leave out (IDs that are not 12 hex digits).
  void ReportLeftOutUnits(const QStringList& leftOut);
  void ConnectServerLink();
  void MapReload();
  void ClearUnitData();
  // Merges a batch of one unit's new points (latitude and longitude in fields 2 and 3,
  // ascending time) into its slot; NewDPs is left projected.
  void MergeDataPoints(DataPointArray& NewDPs, int Slot);
  // Fields 2 and 3 of every column: latitude and longitude become world X and Y.
  void ProjectDataPoints(DataPointArray& Points);
  void Timeline_Resize();
  // Set while the strips wait for a layout that a hidden or minimised window skipped.
  bool TimelineLayoutOwed = false;
  void imgReload_Click();
  void tmrRedraw_Timer();
  void picTime_Paint(int Index);
  // tmrRedraw (1000 ms, one redraw per start), made on first use.
  QTimer* RedrawTimer();
  // Starts tmrRedraw unless it already counts down (a restart would starve the redraw).
  void RequestTimelineRedraw();
  // The redraw's scale pass: ticks into Module1::RowDC, the scale labels ScaleMark.
  void TimelineScalePass();
  // Hides every scale label (element 0 included) / removes all but element 0.
  void HideScaleMarks();
  void RemoveScaleMarks();
  // Loads the time cursor's per-slot controls for slots 1..MUCount, dropping the old ones.
  void RebuildCursorControls();
  // The date pickers' events (user edits only reach DTP_Change).
  void DTP_Change(int Index);
  void DTP_CloseUp(int Index);
  void DTP_DropDown(int Index);
  void DTP_GotFocus(int Index);
  void DTP_LostFocus(int Index);
  void SetDTPFormat(int Index);
  void cmdok_Reload_Click();
  void tmrDTP_Timer();
  // Makes the two date pickers DTP(0) and DTP(1), cmdOK_Reload and tmrDTP inside the main
  // window. Safe to call again.
  void CreateDatePickers();
  // Writes a picker's value as the program does (start-up, hot keys, timeline drag, "Been
  // Here?"): no DTP_Change follows.
  void SetPickerValue(int Index, const QDateTime& Value);
  // Closes the three server-link sockets (shutdown).
  void CloseServerLink();
  // The server link: relay lookup (WS_Client_A), reset probe (WS_Client_B), data connection
  // (WS_Client_C). The sockets live for the whole run; a restart aborts them.
  void SendServerLink(const QByteArray& Text);
  void WS_Client_A_DataArrival();
  // The next part of a lookup too long for one datagram; false when all are sent.
  bool SendNextLookup();
  void WS_Client_A_Error(int Number, const QString& Description);
  void WS_Client_B_Connect();
  void WS_Client_B_Error(int Number, const QString& Description);
  void WS_Client_C_Connect();
  void WS_Client_C_Error(int Number, const QString& Description);
  void WS_Client_C_DataArrival();
  // The server closed or reset the data connection: after a whole reply a notice, before it a
  // retry prompt.
  void WS_Client_C_Closed(int Number, const QString& Description);
  // The history reply owes frames, or a frame has begun and not ended.
  bool ReplyOutstanding() const;
  // Times the reply while it is outstanding; a byte restarts the time.
  void WatchReply(bool ByteCame);
  // The retry prompt: true for "Retry", false for "Stop Retrying" or when closing.
  bool AskRetryAfterError(const QString& Code, const QString& Message);
  // The data frame intake: every chunk of the data connection, in arrival order.
  void DataProcess(qint64 BytesTotal, const QByteArray& Data);
  static QString StrToHex(QByteArrayView Data);
  // A new data connection starts with empty receive buffers.
  void ResetIntake();
  // Cuts and merges the buffered frames: false when one waits for more bytes.
  bool TakeFrames();
  // The end of a batch: caption, front, alert, newest point, fit or centre, redraw.
  void FinishBatch();
  // Ends the batch at once, or, within the spacing after the last end, once for all the
  // batches merged until then (BatchEndSpacingMs).
  void EndBatch();
  // The owed end of the batches merged within the spacing.
  void EndOwedBatch();
  // Takes the bytes that came while a batch ran, from a queued call.
  void DrainLater();

  QUdpSocket* WS_Client_A = nullptr;
  QTcpSocket* WS_Client_B = nullptr;
  QTcpSocket* WS_Client_C = nullptr;
  // What a batch's end calls of the map and the alerts; empty members call formMain's own
  // Fit, Pan and Alert (tests and benches put fakes in).
  struct BatchEndActions {
    std::function<void(int Slot)> fit;
    std::function<void(double Lat, double Lon)> pan;
    std::function<void()> alert;
    // Told of every frame merged, with its points as merged (tests).
    std::function<void(int Slot, const DataPointArray& NewDPs)> merged;
  } IntakeActions;
  // Answers retry prompts instead of the retry window when set (tests, benches).
  std::function<bool(const QString& Code, const QString& Message)> RetryAnswerer;
  std::shared_ptr<ServerLinkState> Link;
  std::shared_ptr<IntakeState> Intake;

  std::array<QDateTimeEdit*, 2> DTP{};
  QPushButton* cmdOK_Reload = nullptr;
  QTimer* tmrDTP = nullptr;
  // Moves the mouse pointer (screen pixels); tests replace it.
  std::function<void(QPoint)> MovePointer;
  QTimer* tmrRedraw = nullptr;
  std::vector<TimelineStrip*> picTime{nullptr};  // per slot; element 0 is the template
  std::vector<TimelineStrip*> picData{nullptr};
  std::vector<QLabel*> Pointer{nullptr};
  // ======== end data ========

  // ======== timeline interaction, tables, "Been Here?" ========
  // The page message "m": the time cursor follows the pointer over the map (window pixels).
  void TimeCursorFromPage(float X, float Y);
  // The page message "c": accepted and ignored.
  void PageClick();
  // Shows formClosestDP (modeless, owned by the main window) filled from table.
  void ShowClosestDP(const LongArray2D& table);
  // The highlight box: four black bars around one point on the map, hidden after a second.
  void BoxTimer_Timer();
  QWidget* H1 = nullptr;
  QWidget* H2 = nullptr;
  QWidget* V1 = nullptr;
  QWidget* V2 = nullptr;
  QTimer* BoxTimer = nullptr;
  // Makes the bars and BoxTimer on first use.
  void MakeHighlightBox();
  // The scale labels above the first strip, by element (element x for pixel column x; element
  // 0 is the template, made on first use).
  std::map<int, QLabel*> ScaleMark;
  QLabel* ScaleMarkElement(int x);
  // The time cursor: every second call reaches Module1::ShowTimeCursor.
  void TimeCursorTrack(int16_t X);
  bool TimeCursorFlag = false;
  // Per slot 1..MUCount (element 0 unused): the frame bars around the cursor's point, the
  // measuring label and the info box beside it; null until the slot's point is first shown.
  std::vector<QWidget*> HF1{nullptr}, HF2{nullptr}, VF1{nullptr}, VF2{nullptr};
  std::vector<QLabel*> lblDP_Info{nullptr};
  std::vector<QLabel*> txtDP_Info{nullptr};
  void MakeCursorControls(int slot);    // a slot's controls are made on first use
  // The window x the cursor was last shown for, so the frames can follow a new map view.
  std::optional<int16_t> TimeCursorX;
  QWidget* Shape_TimeMarker = nullptr;  // red bar through the timeline, beneath the strips
  // The drag zoom over the timeline: press, move, release (Action 1, 0, 2), X in twips.
  void TimelineMouse(int Action, int Button, int Shift, float X, float Y);
  void frameTimeLine_MouseDown(int Button, int Shift, float X, float Y);
  void frameTimeLine_MouseUp(int Button, int Shift, float X, float Y);
  void frameTimeLine_MouseMove(int Button, int Shift, float X, float Y);
  void picData_MouseDown(int Index, int Button, int Shift, float X, float Y);
  void picTime_MouseDown(int Index, int Button, int Shift, float X, float Y);
  void picData_MouseUp(int Index, int Button, int Shift, float X, float Y);
  void picTime_MouseUp(int Index, int Button, int Shift, float X, float Y);
  void frameTimelineInfo_MouseMove(int Button, int Shift, float X, float Y);
  void DTP_MouseMove(int Index, int Button, int Shift, float X, float Y);
  bool Dragging = false;
  int32_t DragX0 = 0;
  QWidget* shpZoomInterval = nullptr;
  // Timeline tips: the unit under the mouse, hidden 10 s after the last move.
  void picTime_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void picData_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void Form_MouseMove(int Button, int Shift, float X, float Y);
  void ShowTimelineInfo(int Index, float X);
  void tmrTimelineInfo_Timer();
  QWidget* frameTimelineInfo = nullptr;
  QLabel* lblTimelineInfo = nullptr;
  QHash<QString, QSize> tipSizes_;  // the tip's size by text; the font does not change
  QTimer* tmrTimelineInfo = nullptr;
  // Makes the marks, the tip and the mouse hooks of the timeline on first use.
  void MakeTimelineInteraction();
  // Moves over w then drive the time cursor too (an info box made later).
  void WatchTimelineMouse(QWidget* w);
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
  // Fits the map to every unit's points (Slot 0) or one unit's; renders; positions the page.
  void Fit(int Slot);
  // Fits the map to Box: pixels of WB (left, right, top, bottom) or degrees (min lat, max lat,
  // min lon, max lon).
  void FitToBox(const std::array<double, 4>& Box, bool IsPixels);
  void mnuViewFit_Click();
  void mnuViewFitToMU_Array_Click(int Index);
  void mnuViewMapTypeArray_Click(int Index);
  void mnuViewMapData_Click();
  void mnuViewTrackingData_Click();
  void mnuViewZones_Click();
  void mnuViewTimeline_Click();
  // Box zoom: makes picP, the band picPP(0..3) and the 100 ms timer tmrP (start-up).
  void CreateBoxZoomControls();
  void tmrP_Timer();
  void picP_MouseDown();
  void picP_MouseMove();
  void picP_MouseUp();
  QPoint BoxZoomPointerPos() const;  // the pointer in window pixels

  QTimer* tmrP = nullptr;
  QWidget* picP = nullptr;
  std::array<QWidget*, 4> picPP{};
  // ======== end map ========

  // ======== zones: zone file, zone menus and commands ========
  void LoadZones();
  void ReadZoneLevel(class ZoneFileReader& Reader, struct ZoneTreeNode& Node, class QMenu* ParentMenu,
                     const QString& ParentPath);
  // Action "Add", "Mod" or "Del"; Target "X" or "X." & ZonePath.
  void SaveZones(const QString& Action, const QString& Target);
  void WriteZoneLevel(const ZoneTreeNode& Node, const QString& Action, const QString& Target, const QString& CurPath,
                      QList<struct ZoneEntry>& Out);
  QMenu* AddZone(QMenu* ParentMenu, int Level, const QString& Path, const QString& Description);
  // Positions count the visible items of Menu, from 0.
  class QAction* AddMenuItem(QMenu* Menu, int Position, int Number, const QString& Caption, QMenu* SubMenu);
  QString GetMenuItemCaption(QMenu* Menu, int Position);
  void mnuZonesAdd_Click();
  void mnuZonesDeleteAllZones_Click();
  void mnuZonesChange_Click();
  void MessageLoopTimer_Timer();

  class QTimer* MessageLoopTimer = nullptr;  // single-shot, 1 ms; made on first use
  // ======== end zones ========
};

// The one main window (set by its constructor, cleared by its destructor).
formMain* MainForm();
