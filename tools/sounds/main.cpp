// wandorel_make_sounds <folder>: writes the alert sounds (short WAV files) into folder.
#include <QCoreApplication>
#include <QTextStream>

#include "alert_sounds.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 2) {
    err << "usage: wandorel_make_sounds <folder>\n";
    return 2;
  }
  QString error;
  if (!AlertSounds::WriteAll(QString::fromLocal8Bit(argv[1]), &error)) {
    err << "wandorel_make_sounds: " << error << "\n";
    return 1;
  }
  return 0;
}
