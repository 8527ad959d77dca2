#pragma once
#include "message_sink.h"

// Message boxes on a desktop (they wait for the operator).
class BoxMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
};
