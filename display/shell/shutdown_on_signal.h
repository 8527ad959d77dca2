#pragma once
// SIGTERM and SIGINT close the display as Exit does. Nobody is there to answer a box then: from
// the signal on, the shutdown's messages (a settings file that cannot be saved, a lock that
// cannot be released) go to standard error, and a box already open is closed as with Cancel,
// so the program ends.
class formMain;

void CloseOnShutdownSignal(formMain& form);
