// The data frame intake: the data connection's bytes cut into frames, each frame's points
// merged into its unit's slot, then one round of caption, alert, fit and redraw per batch.
//
// A batch never runs inside another: while one runs (a message box, the pending events of
// step 9, a fit that waits for the page) the data connection is not read, so what waits is
// bounded by the socket's buffer and TCP holds the server back; chunks handed in directly
// wait in the pending buffer. A queued call takes both in order when the batch ends.
//
// Points are merged as soon as their frame is whole, but a batch's end follows the last one by
// at least BatchEndSpacingMs: a fleet's live frames arrive one a unit, and an end a frame
// would draw every track, sound and repaint the window dozens of times a second. A frame half
// read holds back only itself: the whole frames before it end within the spacing.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTcpSocket>

#include "data/intake/data_frame.h"
#include "data/intake/intake_state.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/unit_menus.h"
#include "hash_settings.h"
#include "library.h"
#include "map/geometry/map_updating_window.h"
#include "message_sink.h"
#include "run_error.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/trace.h"

namespace {

int SlotOf(QByteArrayView id) {
  const int menuIndex = Module1::MUIndex.value(QString::fromLatin1(id), 0);
  if (menuIndex < 1 || menuIndex >= static_cast<int>(Module1::MUSlot.size())) return 0;
  return Module1::MUSlot[static_cast<size_t>(menuIndex)];
}

// Ends the batches merged so far in inMs, unless an end is already on its way.
void OweEnd(formMain& form, IntakeState& rx, qint64 inMs) {
  rx.endOwed = true;
  if (!rx.endTimer) {
    rx.endTimer = new QTimer(&form);
    rx.endTimer->setSingleShot(true);
    QObject::connect(rx.endTimer, &QTimer::timeout, &form, [&form] { form.EndOwedBatch(); });
  }
  if (!rx.endTimer->isActive()) rx.endTimer->start(static_cast<int>(inMs));
}

}  // namespace

void formMain::ResetIntake() {
  if (!Intake) Intake = std::make_shared<IntakeState>();
  Intake->Clear();
  Intake->pending.clear();
  Intake->keys = Hash::KeysFromSettings();
  // An end owed to the last connection's batches is dropped: the new connection's reply ends
  // its first batch at once, and a reload has emptied the slots it would have drawn.
  Intake->endOwed = false;
  Intake->lastEnd.invalidate();
  if (Intake->endTimer) Intake->endTimer->stop();
}

void formMain::DataProcess(qint64 BytesTotal, const QByteArray& Data) {
  if (!Intake) Intake = std::make_shared<IntakeState>();
  IntakeState& rx = *Intake;
  if (rx.inBatch || Module1::DataBusy) {
    rx.pending += Data;
    return;
  }
  if (BytesTotal == 0 && rx.Available() == 0 && rx.pending.isEmpty()) return;
  rx.inBatch = true;
  Module1::DataBusy = true;
  rx.buffer += rx.pending;
  rx.buffer += Data;
  rx.pending.clear();
  Module1::HideBox();
  const qint64 taken = rx.framesTaken;
  if (TakeFrames())
    EndBatch();
  else if (rx.framesTaken != taken)
    // Whole frames before one half read: the rest mostly follows at once and ends with them,
    // else they end alone once the spacing has passed.
    OweEnd(*this, rx, Module1::BatchEndSpacingMs);
  rx.inBatch = false;
  Module1::DataBusy = false;
  DrainLater();
}

void formMain::EndBatch() {
  IntakeState& rx = *Intake;
  const int spacing = Module1::BatchEndSpacingMs;
  const qint64 since = rx.lastEnd.isValid() ? rx.lastEnd.elapsed() : spacing;
  if (since >= spacing) {
    rx.endOwed = false;
    if (rx.endTimer) rx.endTimer->stop();
    FinishBatch();
    rx.lastEnd.start();  // from the end: a slow end still leaves the spacing free
    return;
  }
  OweEnd(*this, rx, spacing - since);
}

void formMain::EndOwedBatch() {
  IntakeState& rx = *Intake;
  // A frame half read does not hold the whole ones back: its bytes are not merged, the end
  // leaves the buffer alone, and chunks coming meanwhile wait in pending behind them.
  if (!rx.endOwed || Module1::Closing) return;
  if (rx.inBatch || Module1::DataBusy) {
    rx.endTimer->start(Module1::BatchEndSpacingMs);
    return;
  }
  rx.inBatch = true;
  Module1::DataBusy = true;
  rx.endOwed = false;
  FinishBatch();
  rx.lastEnd.start();
  rx.inBatch = false;
  Module1::DataBusy = false;
  DrainLater();
}

void formMain::DrainLater() {
  IntakeState& rx = *Intake;
  const bool socketHolds = WS_Client_C && WS_Client_C->bytesAvailable() > 0;
  if ((!rx.pending.isEmpty() || socketHolds) && !rx.drainQueued) {
    rx.drainQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          Intake->drainQueued = false;
          if (!Intake->pending.isEmpty()) DataProcess(0, {});
          if (WS_Client_C) WS_Client_C_DataArrival();
        },
        Qt::QueuedConnection);
  }
}

bool formMain::TakeFrames() {
  IntakeState& rx = *Intake;
  const Hash::HashKeys& keys = rx.keys;
  for (;;) {
    const qsizetype available = rx.Available();
    if (available == 0) {
      rx.Clear();
      return true;
    }
    // A header cut by the chunk's end waits for the rest, like a frame cut anywhere else.
    if (available < DataFrame::kHeaderSize) {
      rx.Compact();
      return false;
    }
    const QByteArrayView rest(rx.buffer.constData() + rx.offset, available);
    uint32_t raw = 0;
    const int64_t length = DataFrame::Length(rest, &raw);
    if (length < 0) {
      rx.Clear();
      ShowMessage(QStringLiteral("Error: Packet size of %1 is not a multiple of 14").arg(raw),
                  QStringLiteral("wandorel"));
      return true;
    }
    if (length > available - DataFrame::kHeaderSize) {
      rx.Compact();
      return false;
    }
    const QByteArrayView frame = rest.first(DataFrame::kHeaderSize + length);
    if (Hash::HashCode(frame.sliced(DataFrame::kHeaderSize), true, keys) != frame.first(DataFrame::kHeaderSize)) {
      // No message, as ever, but a trace: the buffer and the waiting frames are gone.
      Module1::TraceFault(QStringLiteral("DataProcess: frame hash mismatch (unit \"%1\", length %2); "
                                         "dropped %3 bytes received and %4 bytes pending")
                              .arg(QString::fromLatin1(frame.sliced(DataFrame::kHeaderSize, DataFrame::kIdSize)))
                              .arg(length)
                              .arg(available)
                              .arg(rx.pending.size()));
      rx.Clear();
      rx.pending.clear();
      return true;
    }
    rx.offset += frame.size();
    ++rx.framesTaken;
    if (length > DataFrame::kIdSize) {
      DataPointArray points(DataFrame::Points(frame));
      const int slot = SlotOf(frame.sliced(DataFrame::kHeaderSize, DataFrame::kIdSize));
      if (slot != 0 && points.UBound() > 0) {
        MergeDataPoints(points, slot);
        if (IntakeActions.merged) IntakeActions.merged(slot, points);
      }
    }
  }
}

void formMain::FinishBatch() {
  Module1::TotalDPs = 0;
  for (int s = 1; s <= Module1::MUCount && s < static_cast<int>(Module1::DPs.size()); ++s)
    Module1::TotalDPs += Module1::DPs[static_cast<size_t>(s)].UBound();
  if (lblCaption) lblCaption->setText(QStringLiteral("wandorel: %1 Data Points").arg(Module1::TotalDPs));
  QCoreApplication::processEvents();
  // Without a desktop there is no front to bring the window to. The window only comes up: the
  // keyboard focus stays where the user put it, in another program as in one of ours. (The
  // toolkit learns late that another program took the focus, so activating only while it deems
  // us active would still take the focus back now and then.)
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  if (IntakeActions.alert)
    IntakeActions.alert();
  else
    Alert();

  int32_t best = 0;
  for (int s = 1; s <= Module1::MUCount && s < static_cast<int>(Module1::DPs.size()); ++s) {
    const DataPoint& last = Module1::DPs[static_cast<size_t>(s)].Last();
    if (last.MaskedTime() > best) {
      best = last.MaskedTime();
      Module1::LatestX = last.x;
      Module1::LatestY = last.y;
    }
  }
  Module1::LatestLat = Module1::YToLatitude(Module1::LatestY);
  Module1::LatestLon = Module1::XToLongitude(Module1::LatestX);

  // From here a failing step is skipped, and traced.
  const char* step = "update choice";
  try {
    const int choice = UnitMenus().onUpdateChoice ? UnitMenus().onUpdateChoice() : 0;
    if (choice == 1 || !Module1::FirstFitDone) {
      Module1::FirstFitDone = true;
      step = "fit";
      IntakeActions.fit ? IntakeActions.fit(0) : Fit(0);
    } else {
      // Only a fit renders the tracks; without one the batch's points are drawn at the view the
      // page shows, which "Do Nothing" leaves where it is.
      step = "render";
      Module1::RenderTiles();
      // No fit, so no timeline redraw after one ends the notice that the reload put up.
      if (formMapUpdating::IsLoaded() && formMapUpdating::StatusText() == QLatin1String("Begin")) {
        formMapUpdating::SetStatusText(QStringLiteral("Done"));
        formMapUpdating::Hide();
      }
      step = "pan";
      if (choice == 2)
        IntakeActions.pan ? IntakeActions.pan(Module1::LatestLat, Module1::LatestLon)
                          : Pan(Module1::LatestLat, Module1::LatestLon);
    }
  } catch (const RunError& e) {
    Module1::TraceFault(QStringLiteral("DataProcess %1 failed: Error %2: %3")
                            .arg(QLatin1String(step))
                            .arg(e.Number())
                            .arg(e.Description()));
  } catch (const std::exception& e) {
    Module1::TraceFault(
        QStringLiteral("DataProcess %1 failed: %2").arg(QLatin1String(step), QString::fromLocal8Bit(e.what())));
  }
  if (frameTimeLine && frameTimeLine->isVisible()) {
    Module1::Trace(QStringLiteral("DataProcess is calling for redraw"));
    RequestTimelineRedraw();
  }
}

QString formMain::StrToHex(QByteArrayView Data) {
  QString text;
  text.reserve(Data.size() * 2);
  for (char c : Data) text += Library::HexPad(static_cast<unsigned char>(c), 2);
  return text;
}
