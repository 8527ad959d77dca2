#pragma once
// Where the programs' input boxes go: a real box on a desktop, a cancelled box without one,
// a recorder with scripted answers in tests. Swapped process-wide with SetInputBoxSink.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct InputBoxRequest {
  QString prompt;
  QString title;
  QString defaultText;
};

class InputBoxSink {
 public:
  virtual ~InputBoxSink() = default;
  // The text typed, or nullopt for Cancel (the original's empty answer).
  virtual std::optional<QString> Ask(const InputBoxRequest& request) = 0;
};

// Without a desktop no one can answer: every box is cancelled.
class CancellingInputBoxSink : public InputBoxSink {
 public:
  std::optional<QString> Ask(const InputBoxRequest& request) override;
};

// Keeps every request and gives the scripted answers in order; Cancel once they run out.
class RecordingInputBoxSink : public InputBoxSink {
 public:
  std::optional<QString> Ask(const InputBoxRequest& request) override;
  QList<InputBoxRequest> asked;
  QList<std::optional<QString>> answers;
};

InputBoxSink& InputBoxes();
void SetInputBoxSink(std::shared_ptr<InputBoxSink> sink);  // nullptr restores the cancelling sink

// The original's InputBox: the answer, or an empty text for Cancel.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
