#pragma once
// The system beep. Programs with a desktop install their toolkit's beep as the hook; without a
// hook, a beep is the terminal bell on standard error when that is a terminal, else silence.
#include <functional>

void Beep();
void SetBeepHook(std::function<void()> hook);  // nullptr restores the default
