// The message sink of the running program: a QMessageBox over the active
// window, captioned with the application title.
#pragma once

#include "platform/message_sink.h"

class QMessageBoxSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string& caption, UINT type) override;
};

// Installs one QMessageBoxSink for the process (call after QApplication).
void InstallQMessageBoxSink();
