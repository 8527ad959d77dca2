/*
 * Turns a status number into English text and emits it, with the number and the reporting class's
 * name, as the ErrorRaised signal. The image classes call Error from their SetStatus for failures
 * only, so success emits nothing.
 */
#include "map/image/gdip.h"

#include <array>

void cGDIP::Error(int status, const QString& source) { emit ErrorRaised(status, StatusText(status), source); }

// Static, so a text can be had without a session object.
QString cGDIP::StatusText(int status) {
  static const std::array<const char*, 20> kTexts = {"Generic Error",
                                                     "Invalid Parameter",
                                                     "Out Of Memory",
                                                     "Object Busy",
                                                     "Insufficient Buffer",
                                                     "Not Implemented",
                                                     "Win32 Error",
                                                     "Wrong State",
                                                     "Aborted",
                                                     "File Not Found",
                                                     "Value Overflow",
                                                     "Access Denied",
                                                     "Unknown Image Format",
                                                     "FontFamily Not Found",
                                                     "FontStyle Not Found",
                                                     "Not TrueType Font",
                                                     "Unsupported Gdiplus Version",
                                                     "Gdiplus Not Initialized",
                                                     "Property Not Found",
                                                     "Property Not Supported"};
  // The texts start at status 1, hence the shift by one: 13 reads entry 12, "Unknown Image
  // Format". The order of the table is therefore part of its meaning. Zero, negative numbers and
  // those above 20 get the fallback text.
  if (status >= 1 && status <= static_cast<int>(kTexts.size())) return QString::fromLatin1(kTexts[status - 1]);
  return QStringLiteral("Unknown GDI+ Error");
}
