#pragma once
// The texts that name what lies under the pointer: the window caption and the hover label.
#include <QString>

#include "log_grid.h"
#include "log_picture.h"

struct PointerTexts {
  LogGrid::PointerPlace place;
  QString disposition;  // "", ": Disposition = ..." or "ERROR!"
  QString caption;      // "Unit = u, PacketNo = p<disposition>"
  QString info;         // " u - p<disposition> "
};

PointerTexts DescribePointer(const LogPicture& picture, double xTwips, double yTwips);
