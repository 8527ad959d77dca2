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
#include <QWidget>
#include <array>
#include <map>
#include <vector>

class PageBrowser;
class DataPointArray;
class QTimer;
class TimelineStrip;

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

  QWidget* WB = nullptr;            // the map browser as a widget (placement)
  PageBrowser* WBPage = nullptr;    // the same browser as a page (fields, messages)
  QLabel* lblCaption = nullptr;
  QLabel* lblMenu = nullptr;
  QWidget* frameTimeLine = nullptr;
  // ======== end shell ========

  // ======== shell 2: hot keys, keyboard help, alert sounds, service control, editors ========
  void Alert();
  void FocusGetter_LostFocus();
  // ======== end shell 2 ========

  // ======== data: unit data, server link, data frames, timeline, pickers ========
  void EnumerateMUs();
  void ConnectServerLink();
  void MapReload();
  void ClearUnitData();
  // Merges a batch of one unit's new points (latitude and longitude in fields 2 and 3,
  // ascending time) into its slot; NewDPs is left projected.
  void MergeDataPoints(DataPointArray& NewDPs, int Slot);
  // Fields 2 and 3 of every column: latitude and longitude become world X and Y.
  void ProjectDataPoints(DataPointArray& Points);
  void Timeline_Resize();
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
  void DTP_LostFocus(int Index);
  void SetDTPFormat(int Index);
  // Makes the two date pickers DTP(0) and DTP(1) inside the main window.
  void CreateDatePickers();
  // Closes the three server-link sockets (shutdown).
  void CloseServerLink();

  std::array<QDateTimeEdit*, 2> DTP{};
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
  // measuring label and the info box beside it.
  std::vector<QWidget*> HF1{nullptr}, HF2{nullptr}, VF1{nullptr}, VF2{nullptr};
  std::vector<QLabel*> lblDP_Info{nullptr};
  std::vector<QLabel*> txtDP_Info{nullptr};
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
  QTimer* tmrTimelineInfo = nullptr;
  // Makes the marks, the tip and the mouse hooks of the timeline on first use.
  void MakeTimelineInteraction();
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
  void Fit(int Slot);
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
