// Members of the shell that other folders call, not written yet. Each moves to its own file
// when it is built.
#include "shell/form_main.h"

void formMain::Form_Load() {}
void formMain::Form_Resize() {}
void formMain::Form_Unload() {}
void formMain::ShowPopupMenu(bool) {}
void formMain::pctMenu_Click() {}
void formMain::Pan(double, double) {}
void formMain::LastUpdateTimer_Timer() {}
void formMain::mnuOptionsContactPointsArray_Click(int) {}
void formMain::mnuPopupDsplyMaxSpeed_Click() {}
void formMain::PageStartupStep(int) {}
