#pragma once
// Where the programs' message boxes go: a real box on a desktop, standard error without one,
// a recorder in tests. Swapped process-wide with SetMessageSink.
#include <QString>
#include <QStringList>
#include <memory>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
  QString text;
  QString title;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual MsgAnswer Show(const MessageRequest& request) = 0;
};

// Stands in for a message box: writes the text to standard error and answers the default
// (Ok, Yes, Retry) without waiting.
class StderrMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
};

// Keeps every message; answers with a preset answer (default Ok/Yes).
class RecordingMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
  QList<MessageRequest> shown;
  MsgAnswer answer = MsgAnswer::Ok;
};

MessageSink& Messages();
void SetMessageSink(std::shared_ptr<MessageSink> sink);

// Convenience: shows text with the given title and buttons through the current sink.
MsgAnswer ShowMessage(const QString& text, const QString& title = {}, MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::None);
