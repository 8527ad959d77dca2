#pragma once
// The notice that the data server closed this display's link after answering it. The server
// drops a display when another one connects, so the link does not take the server back by
// itself: the notice says so in the main window, without a prompt, and a reload (or a click
// on the notice) takes it back.
#include <QString>

class formMain;

namespace LinkNotice {

QString Text();
void Show(formMain& form);
void Hide(formMain& form);
bool Shown(const formMain& form);

}  // namespace LinkNotice
