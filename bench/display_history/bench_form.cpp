#include "bench_form.h"

#include <cstdio>

#include "shell/caption_label.h"
#include "shell/form_main.h"
#include "shell/module1.h"

void SetUpBenchForm(formMain& form, const QDateTime& start, const QDateTime& end) {
  form.resize(1920, 1000);
  form.lblCaption = new CaptionLabel(&form);
  form.frameTimeLine = new QWidget(&form);
  form.IntakeActions = {[](int) {}, [](double, double) {}, [] {}, {}};
  // Answers false at once, so a run never waits for a user.
  form.RetryAnswerer = [](const QString& code, const QString&) {
    std::fprintf(stderr, "prompt %s\n", qPrintable(code));
    return false;
  };
  form.show();
  form.CreateDatePickers();
  form.SetPickerValue(0, start);
  form.SetPickerValue(1, end);
  Module1::StartDate = start;
  Module1::EndDate = end;
}
