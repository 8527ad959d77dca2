// Members of the shell that other folders call, not written yet. Each moves to its own file
// when it is built.
#include "shell/form_main.h"
#include "shell/module1.h"

void formMain::Alert() {}
void formMain::FocusGetter_LostFocus() {}
void formMain::UpdateAlertMenus() {}
void formMain::mnuOptionsAlertEnabledArray_Click(int) {}
void formMain::mnuOptionsAlertSoundArray_Click(int) {}
void formMain::mnuOptionsAlertTest_Click() {}
void formMain::mnuOptionsDataServerInstall_Click() {}
void formMain::mnuOptionsDataServerStart_Click() {}
void formMain::mnuOptionsDataServerStop_Click() {}
void formMain::mnuOptionsDataServerUninstall_Click() {}
void formMain::mnuOptionsDemoMode_Click() {}
void formMain::OpenMobileUnitEditor() {}
void formMain::OpenHotSpotsEditor() {}
void formMain::OpenSecureHotSpotsEditor(const QString&) {}

namespace Module1 {
void BuildKeyHelp() {}
}  // namespace Module1
