#pragma once
// Tells the service manager that started this program how its start went, in the notify protocol
// of systemd: a datagram of "NAME=value" lines to the socket named by NOTIFY_SOCKET ("@" for an
// abstract one). Both ways ServiceName keeps the data server (a systemd unit of Type=notify, a
// background process) count a start as done only on "READY=1". Without NOTIFY_SOCKET nothing
// is sent.
#include <QByteArray>

// Sends state; true when it was sent. The variable is removed afterwards, so programs this one
// starts do not speak for it.
bool NotifyServiceManager(const QByteArray& state);
