/*
 * Routes message boxes to the one sink installed, a writer to standard error until SetMessageSink
 * names another. s_sink is never null, so it is used unchecked; an installed sink must stay alive
 * until it is replaced.
 */
#include "platform/message_sink.h"

#include <cstdio>
#include <new>

#include "platform/string_table.h"
#include "string_ids.h"

namespace {

class StderrMessageSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string& caption, UINT type) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        UINT buttons = type & 0xF;
        // Nobody is asked here: kinds with a Yes button get Yes, MB_OK and MB_OKCANCEL get OK.
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
    }
};

StderrMessageSink s_defaultSink;
MessageSink* s_sink = &s_defaultSink;

} // namespace

void SetMessageSink(MessageSink* sink) { s_sink = sink ? sink : &s_defaultSink; }

MessageSink& CurrentMessageSink() { return *s_sink; }

int AfxMessageBox(const std::string& text, UINT type)
{
    // The empty caption leaves the title to the sink; QMessageBoxSink puts the window title there.
    return s_sink->Show(text, std::string(), type);
}

std::string OutOfMemoryText(bool imageUnchanged)
{
    std::string text = LoadStringRes(IDS_OUT_OF_MEMORY);
    if (imageUnchanged)
        text += "\n" + LoadStringRes(IDS_IMAGE_UNCHANGED);
    return text;
}

void ReportOutOfMemory(bool imageUnchanged)
{
    try {
        AfxMessageBox(OutOfMemoryText(imageUnchanged), kOutOfMemoryBox);
    } catch (const std::bad_alloc&) {
        // Not even the message has room: there is nothing left to tell with.
    }
}
