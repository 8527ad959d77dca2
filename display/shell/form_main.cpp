/*
 * Keeps the pointer behind MainForm(), null when no main window is registered.
 */
#include "shell/form_main.h"

namespace {
formMain* g_mainForm = nullptr;
}

formMain::formMain(QWidget* parent) : QWidget(parent) { g_mainForm = this; }

formMain::~formMain() {
  // An older window's end must not clear a newer one's registration.
  if (g_mainForm == this) g_mainForm = nullptr;
}

formMain* MainForm() { return g_mainForm; }
