#pragma once
// SSIDList, the hotspot lists that every long AckReply carries (LF is byte 10):
//   ModeByte (0 for "Permitted", else 1), LF, the names joined by LF, LF LF,
//   per secure entry "<ssid> LF <protocol>~<key in clear>" joined by LF, LF.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct SecureHotspot {
  QString ssid;
  QString protocol;
  QString key;  // in clear: lives only in memory and in the acknowledgements
};

QByteArray BuildSSIDList(const QString& mode, const QStringList& names, const QList<SecureHotspot>& secure);
