#pragma once
// Messages as real message boxes, for programs running with a QApplication on a desktop.
#include "message_sink.h"

// A modal box with the requested buttons and icon; answers with the button pressed (closing the
// box counts as its escape button).
class WidgetMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
};

// True when the QApplication draws on a real screen, not the offscreen or minimal platform.
bool OnRealDesktop();

// Puts message boxes and the toolkit's beep in place of the standard-error defaults.
void UseWidgetMessages();
