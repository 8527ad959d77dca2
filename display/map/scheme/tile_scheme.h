#pragma once
// The tiles' own URL scheme: the map page (served over http by the web site, which may run on
// another machine) shows the display's tile files through "wandorel-tile:" addresses that the
// display itself answers. Only regular ".png" files inside the tile folders and the program
// folder's three tile images are served; anything else is refused.
#include <QString>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace TileScheme {

inline constexpr char kScheme[] = "wandorel-tile";

// Registers the scheme with the web engine; must run before the application object exists.
void Register();
// Answers the scheme's requests in this profile (the map browser's).
void Install(QWebEngineProfile* profile);

// The canonical path a request for path may read, or "" when it is refused: a path with a ".."
// part, a file that is not a regular ".png" file, or one outside folders and not one of files.
QString AllowedFile(const QString& path, const QStringList& folders, const QStringList& files);

// The folders and files the display serves now: the tile folders and the program images.
QStringList ServedFolders();
QStringList ServedFiles();

class Handler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace TileScheme
