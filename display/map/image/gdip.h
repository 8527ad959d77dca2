#pragma once
// cGDIP: the image library's session object. Qt's image code needs no start-up, so creating and
// releasing it only brackets the life of the other image objects; what remains is turning a
// status number into its text and reporting failures as the Error signal.
#include <QObject>
#include <QString>

// Status numbers of the image classes (0 is success).
namespace GdipStatus {
constexpr int Ok = 0;
constexpr int GenericError = 1;
constexpr int InvalidParameter = 2;
constexpr int OutOfMemory = 3;
constexpr int NotImplemented = 6;
constexpr int Win32Error = 7;
constexpr int FileNotFound = 10;
constexpr int UnknownImageFormat = 13;
constexpr int PropertyNotFound = 19;
}  // namespace GdipStatus

class cGDIP : public QObject {
  Q_OBJECT
 public:
  explicit cGDIP(QObject* parent = nullptr) : QObject(parent) {}

  // Reports a failing status: its text, then the Error signal.
  void Error(int status, const QString& source);
  static QString StatusText(int status);

 signals:
  void ErrorRaised(int status, const QString& text, const QString& source);
};
