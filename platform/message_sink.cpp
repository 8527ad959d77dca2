/*
 * Routes messages to one process-wide sink and returns its answer. The sink is made on first use,
 * writing to standard error until SetMessageSink replaces it.
 */
#include "message_sink.h"

#include <cstdio>

static MsgAnswer DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    // Covers Ok and OkCancel.
    default: return MsgAnswer::Ok;
  }
}

MsgAnswer StderrMessageSink::Show(const MessageRequest& request) {
  QString text = request.text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(text));
  std::fflush(stderr);
  return DefaultAnswer(request.buttons);
}

MsgAnswer RecordingMessageSink::Show(const MessageRequest& request) {
  shown.append(request);
  // Ok here means "no preset": a YesNo message then gets Yes, while a preset No is returned as it
  // is, whatever the buttons.
  if (answer == MsgAnswer::Ok) return DefaultAnswer(request.buttons);
  return answer;
}

static std::shared_ptr<MessageSink>& CurrentSink() {
  static std::shared_ptr<MessageSink> sink = std::make_shared<StderrMessageSink>();
  return sink;
}

MessageSink& Messages() { return *CurrentSink(); }

void SetMessageSink(std::shared_ptr<MessageSink> sink) {
  // Null brings back the standard error sink, so Messages has an object to dereference.
  CurrentSink() = sink ? std::move(sink) : std::make_shared<StderrMessageSink>();
}

MsgAnswer ShowMessage(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) {
  return Messages().Show(MessageRequest{text, title, buttons, icon});
}
