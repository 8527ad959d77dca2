/*
 * Turns a stored number, a menu index, the clock and an elapsed time into plain values, and fills
 * tables shared through Module1, which hold their values only after BuildDrawingTables has run.
 */
#include "shell/startup_rules.h"

#include <cmath>
#include <vector>

#include "run_error.h"
#include "shell/module1.h"
#include "vb_conversions.h"

namespace StartupRules {

// X marks a ticked unit and - an unticked one; a 12-digit ID, the name and a closing ~ follow.
const QString kDemoMUList = QStringLiteral(
    "X000000000001Delivery Route~X000000000002Courier~X000000000003Service Van~X000000000004Field Car~"
    "-000000000005To Philly Airport~-000000000006Dallas/Nashville~-000000000007Nashville/Bethlehem~"
    "-000000000008Across Wisconsin~-000000000009Minneapolis~");

int PlacementValue(const QString& text) {
  const double value = std::floor(Vb::CDbl(text));
  if (value < 0) return 0;
  if (value > 2147483647.0) throw RunError(kErrOverflow);
  return static_cast<int>(value);
}

void FirstTimeRange(int index, const QDateTime& nowLocal, QDateTime& start, QDateTime& end) {
  switch (index) {
    case 1:
      start = QDateTime(nowLocal.date(), QTime(0, 0), Qt::UTC);
      end = start.addDays(1);
      break;
    case 2:
      // The day runs from 3:00 to 3:00: at 02:00 on the 5th, going back 3 hours gives the 4th, so
      // the range starts on the 4th at 03:00.
      start = QDateTime(nowLocal.addSecs(-3 * 3600).date(), QTime(0, 0), Qt::UTC).addSecs(3 * 3600);
      end = start.addDays(1);
      break;
    case 3:
      end = nowLocal;
      start = end.addDays(-1);
      break;
    default:
      break;
  }
}

namespace {

// Quarter turns of n base points: (a, b), (-b, a), (-a, -b), (b, -a).
std::vector<Module1::Offset> QuarterTurns(const std::vector<int>& a, const std::vector<int>& b) {
  // b must be as long as a. A base holds (8, 0) but not (0, 8), which the first turn makes, so no
  // point comes twice.
  const size_t n = a.size();
  std::vector<Module1::Offset> out(4 * n);
  for (size_t i = 0; i < n; ++i) {
    out[i] = {a[i], b[i]};
    out[i + n] = {-b[i], a[i]};
    out[i + 2 * n] = {-a[i], -b[i]};
    out[i + 3 * n] = {b[i], -a[i]};
  }
  return out;
}

}  // namespace

void BuildDrawingTables() {
  Module1::LineCodeTable = {{{2, 2, 3, 3}, {3, 2, 2, 3}}};
  Module1::BlueRingPattern = QuarterTurns({8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8});
  Module1::RedRingPattern = QuarterTurns({7, 7, 7, 7, 6, 5, 4, 3, 2, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 7, 7});
  Module1::MarkerPattern = QuarterTurns({6, 6, 6, 6, 5, 4, 3, 2, 1, 5, 5, 5, 5, 4, 3, 2, 1, 4, 3},
                                        {0, 1, 2, 3, 4, 5, 6, 6, 6, 0, 1, 2, 3, 4, 5, 5, 5, 3, 4});
  constexpr double kPi = 3.14159265358979;
  // Steps down the Mercator square from its top edge; i = 512 is the equator, where the cosine is
  // 1.
  for (int i = 0; i <= 1024; ++i)
    Module1::CosLat[i] = std::cos(2 * std::atan(std::exp(kPi - 2 * kPi * i / 1024)) - kPi / 2);
}

QString TraceText(double seconds) {
  // 12.345 makes 9 characters, and the cut drops one leading space.
  const QString text = QStringLiteral("  ") + QString::number(seconds, 'f', 3) + QLatin1Char(' ');
  return text.right(8);
}

}  // namespace StartupRules
