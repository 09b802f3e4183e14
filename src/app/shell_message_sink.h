// Message boxes of the running program: a Qt dialog with Korean buttons.
// PLACEHOLDER until the platform's dialog sink lands.
#pragma once

#include "platform/message_sink.h"

class ShellMessageSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string& caption, UINT type) override;
};
