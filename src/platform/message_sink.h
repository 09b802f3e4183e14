// Message boxes from code that has no window of its own. The user interface
// installs a sink that shows a dialog; tests install one that records.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

// Button and icon flags, with the classic values callers pass around.
enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows text (UTF-8) and returns the button the user chose.
    virtual int Show(const std::string& text, const std::string& caption, UINT type) = 0;
};

// Installs a sink (not owned); nullptr restores the default, which writes to
// standard error and answers OK / Yes.
void SetMessageSink(MessageSink* sink);
MessageSink& CurrentMessageSink();

// The one entry point core code uses.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// Every refusal for want of memory is told with this text: that the work
// could not be finished and, only where it is true, that the image was left
// as it was (not after a failed open, nor where a step could not be taken
// back).
std::string OutOfMemoryText(bool imageUnchanged);
// The buttons and icon that text is shown with, wherever it is shown.
constexpr UINT kOutOfMemoryBox = MB_OK | MB_ICONWARNING;
void ReportOutOfMemory(bool imageUnchanged);

// A sink that records every message and answers with a preset button.
class RecordingMessageSink : public MessageSink {
public:
    struct Entry {
        std::string text;
        std::string caption;
        UINT type;
    };
    int Show(const std::string& text, const std::string& caption, UINT type) override
    {
        entries.push_back({text, caption, type});
        return answer;
    }
    std::vector<Entry> entries;
    int answer = IDOK;
};

// Installs a sink for the lifetime of a scope (tests).
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink* sink) : m_previous(&CurrentMessageSink()) { SetMessageSink(sink); }
    ~ScopedMessageSink() { SetMessageSink(m_previous); }
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* m_previous;
};
