#pragma once
// Messages as boxes on a desktop (the log viewer only shows OK boxes); without one (offscreen)
// the default sink writes them to standard error instead of waiting for a click.
#include "message_sink.h"

class MessageBoxSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
};

// Puts MessageBoxSink in place when the program runs on a real desktop.
void UseMessageBoxesOnDesktop();
