#pragma once
// The display core as the display benches drive it: caption and timeline, no map page (fit, pan
// and alert do nothing), retry prompts on standard error, the time range start .. end.
#include <QDateTime>

class formMain;

void SetUpBenchForm(formMain& form, const QDateTime& start, const QDateTime& end);
