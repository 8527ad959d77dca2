/*
 * Passes input box requests to one process-wide sink, which starts out as the cancelling one.
 */
#include "input_box.h"

namespace {
std::shared_ptr<InputBoxSink>& CurrentSink() {
  static std::shared_ptr<InputBoxSink> sink = std::make_shared<CancellingInputBoxSink>();
  return sink;
}
}  // namespace

std::optional<QString> CancellingInputBoxSink::Ask(const InputBoxRequest&) { return std::nullopt; }

std::optional<QString> RecordingInputBoxSink::Ask(const InputBoxRequest& request) {
  // Recorded before the answer is chosen, so cancelled requests are kept too.
  asked.append(request);
  if (answers.isEmpty()) return std::nullopt;
  return answers.takeFirst();
}

InputBoxSink& InputBoxes() { return *CurrentSink(); }

void SetInputBoxSink(std::shared_ptr<InputBoxSink> sink) {
  // The sink is never left null, because InputBoxes dereferences it unchecked.
  CurrentSink() = sink ? std::move(sink) : std::make_shared<CancellingInputBoxSink>();
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  // Callers cannot tell Cancel from an empty answer here; use Ask for that.
  return InputBoxes().Ask({prompt, title, defaultText}).value_or(QString());
}
