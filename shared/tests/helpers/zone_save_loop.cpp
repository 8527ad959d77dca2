// Test helper: saves the zone file again and again, cycling through a few versions, until it is
// killed. The crash-safety test kills it at random moments and reads what it left.
#include <cstdio>

#include "zone_file.h"
#include "zone_file_versions.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zone_save_loop <zone file>\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  for (int round = 0;; ++round) {
    const int version = round % kZoneFileVersions;
    QString error;
    if (!SaveZoneFile(path, ZoneFileVersionType(version), ZoneFileVersion(version), &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    if (round == 0) std::fprintf(stdout, "saving\n"), std::fflush(stdout);
  }
}
