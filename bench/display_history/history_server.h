#pragma once
// The data server's display link on a thread of its own, serving a data folder's hour files.
#include <QString>
#include <functional>

class QUdpSocket;

// A fake relay on 127.0.0.1 that answers every lookup with 127.0.0.1, and the display's settings
// (initialised here) pointing at it. False when no port could be bound.
bool ServeFakeRelay(QUdpSocket& relay);

// Starts the link on ports portBase - 2 and - 1 of 127.0.0.1; returns once it listens. The
// returned function stops the thread. With sendLive, *sendLive hands a live DataFrame to the
// link as the data server's packet worker does (queued to the link's thread).
std::function<void()> ServeHistory(const QString& dataFolder, int portBase,
                                   std::function<void(const QByteArray&)>* sendLive = nullptr);
