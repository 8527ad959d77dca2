#pragma once
// The state that start-up prepares once and every part of the server reads afterwards:
// the program's Module1 values and the unit tables of the window (frmMain).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include "hash_code.h"

struct Module1 {
  QHostAddress ListenAddress{QHostAddress::AnyIPv4};  // "Listen Address": where every socket of the server binds
  int PortBase = 18801;  // "PortBase": unit k listens on PortBase + k - 1; display PortBase - 1, reset PortBase - 2
  int UnitCount = 0;     // unit sockets 1..UnitCount (every "~" of the unit list)
  QString AlertAddress;  // "Email/Text Address"; kNoRecipientAddress means nobody
  bool IsMiles = true;   // "Unit of Measure" is exactly "0"
  QByteArray SSIDList;   // hotspot lists sent in every long AckReply
  QString DataFolder;    // <common>/wandorel/Data/ (with the final slash)
  QString LogFile;       // <common>/wandorel/LogFiles/LogFile.txt
  int TotalBias = 0;     // minutes west of UTC (UTC = local + bias), taken once at start-up
  QString BiasText;      // base bias in hours as text: "5", "-1", "5.5"
  Hash::HashKeys Keys;   // framing hash seed and mask
};

// The unit list as start-up registered it. Index k (from 1) is the unit's place in the list;
// index 0 of the tables is an unused placeholder.
struct UnitTable {
  QString UnitList;                          // "Mobile Units", whole
  QString UnitMacList;                       // per unit "AA:BB:CC:DD:EE:FF_" (18 characters), in list order
  QHash<QString, int> UnitIndexByID;         // 12-character ID as written in the list -> k
  QHash<QByteArray, QString> UnitIDByBytes;  // 6-byte ID -> 12-character ID
  QList<QByteArray> IDHashes{QByteArray()};  // k -> 4-byte IDHash
  // k -> 6-byte ID and the 12-character ID as the list writes it: a unit that sends to its own
  // port is found without the look-ups above.
  QList<QByteArray> UnitBytes{QByteArray()};
  QStringList UnitIDs{QString()};
  QStringList UnitDescriptions{QString()};   // k -> description

  int Registered() const { return static_cast<int>(IDHashes.size()) - 1; }
  // The 12-character ID of unit k as written in the list (for k in 1..Registered()).
  QString UnitId(int k) const { return UnitMacList.mid(18 * (k - 1), 17).remove(QLatin1Char(':')); }
};
