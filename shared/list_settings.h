#pragma once
// The stored forms of the list settings "Mobile Units", "SSIDs" and "SecureSSIDs".
//
// "Mobile Units": entries back to back, each  flag (1: "X" enabled, "-" disabled) + unit ID (12)
//   + description (no "~") + "~". At most 9999 entries are read; text after the last "~" is
//   ignored, and an empty entry ends the list.
// "SSIDs": entries back to back, each  name length (2 decimal digits) + name.
// "SecureSSIDs": entries back to back, each  name length (2) + name + rest, where rest is
//   protocol + "~" + key. The rest is stored protected:  "#" + its length (4 decimal digits)
//   + protocol + "~" + key sealed by SecretBox, in base64. The older form, rest length (2)
//   + protocol + "~" + key in clear, is still read.
// A length prefix that is not a number, or is negative, is a RunError; a length longer than
// the text left takes what is left and ends the list.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int kMaxMobileUnits = 9999;

struct MobileUnitEntry {
  QChar flag;
  QString unitId;
  QString description;
  bool Enabled() const { return flag == QLatin1Char('X'); }
};

QList<MobileUnitEntry> ParseMobileUnits(const QString& value);
QString FormatMobileUnits(const QList<MobileUnitEntry>& units);

QStringList ParseSSIDs(const QString& value);
QString FormatSSIDs(const QStringList& names);

struct SecureSSID {
  QString name;
  QString protocol;
  QString key;  // in clear: in memory only
  // False when the stored key could not be unsealed on this machine (another key file). The
  // sealed text is then kept and written back unchanged, so no key is lost by a save.
  bool keyReadable = true;
  QString sealedKey;
};

QList<SecureSSID> ParseSecureSSIDs(const QString& value);
QString FormatSecureSSIDs(const QList<SecureSSID>& entries);
