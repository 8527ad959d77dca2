/*
 * Loads the sound once, at construction, if there is a desktop and the file exists; otherwise
 * effect_ stays null and Play does nothing.
 */
#include "tick_player.h"

#include <QFileInfo>
#include <QUrl>

#ifdef WANDOREL_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

TickPlayer::TickPlayer(const QString& file, bool desktop, QObject* parent) : QObject(parent) {
#ifdef WANDOREL_HAVE_MULTIMEDIA
  if (desktop && QFileInfo(file).isFile()) {
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(file));
    effect_ = effect;
  }
#else
  Q_UNUSED(file);
  Q_UNUSED(desktop);
#endif
}

void TickPlayer::Play() {
#ifdef WANDOREL_HAVE_MULTIMEDIA
  if (auto* effect = qobject_cast<QSoundEffect*>(effect_)) {
    // Stopping first makes a tick that is still sounding start over.
    effect->stop();
    effect->play();
  }
#endif
}
