#pragma once
// The notice that the data server closed this display's link after answering it. The server
// drops a display when another one connects, and the display cannot tell that from a server
// that stopped, so the link does not take the server back by itself: the notice names both in
// the main window, without a prompt, and a reload (or a click on the notice) connects again.
#include <QString>

class formMain;

namespace LinkNotice {

QString Text();
void Show(formMain& form);
void Hide(formMain& form);
bool Shown(const formMain& form);

}  // namespace LinkNotice
