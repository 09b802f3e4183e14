/*
 * Turns a message request into a modal QMessageBox and the clicked button back into a classic
 * answer id. Show splits type into icon and button bits, builds the buttons while noting each
 * one's id, runs the box and looks the clicked pointer up in that list. InstallQMessageBoxSink
 * makes this the sink that AfxMessageBox reaches.
 */
#include "platform/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/string_table_qt.h"
#include "string_ids.h"

int QMessageBoxSink::Show(const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.empty() ? LoadQString(IDS_WINDOW_TITLE) : QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // The icon is in the second hex digit, the buttons in the lowest: 0x24 is MB_ICONQUESTION with
    // MB_YESNO. A value with no case here sets no icon.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Korean button texts from the string table, answers as the classic ids.
    struct Button {
        QPushButton* button;
        int answer;
    };
    std::vector<Button> buttons;
    auto add = [&](const char* text, QMessageBox::ButtonRole role, int answer) {
        buttons.push_back({box.addButton(QString::fromUtf8(text), role), answer});
    };
    const UINT kind = type & 0xF;
    QString ok = LoadQString(IDS_OK);
    QString cancel = LoadQString(IDS_CANCEL);
    // An empty string from the table would leave the button without a label.
    if (ok.isEmpty())
        ok = QStringLiteral("확인");
    if (cancel.isEmpty())
        cancel = QStringLiteral("취소");
    if (kind == MB_YESNO || kind == MB_YESNOCANCEL) {
        add("예(&Y)", QMessageBox::YesRole, IDYES);
        add("아니요(&N)", QMessageBox::NoRole, IDNO);
        if (kind == MB_YESNOCANCEL)
            buttons.push_back({box.addButton(cancel, QMessageBox::RejectRole), IDCANCEL});
    } else {
        buttons.push_back({box.addButton(ok, QMessageBox::AcceptRole), IDOK});
        if (kind == MB_OKCANCEL)
            buttons.push_back({box.addButton(cancel, QMessageBox::RejectRole), IDCANCEL});
    }
    // The list is never empty: either branch above adds at least one button, and the first, Yes or
    // OK, is the one Enter presses.
    box.setDefaultButton(buttons.front().button);
    box.exec();
    const auto* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Closed with Escape or the title bar: the cancel answer where there is one.
    if (kind == MB_OKCANCEL || kind == MB_YESNOCANCEL)
        return IDCANCEL;
    return kind == MB_YESNO ? IDNO : IDOK;
}

void InstallQMessageBoxSink()
{
    // Static, because SetMessageSink keeps the bare pointer for later calls.
    static QMessageBoxSink sink;
    SetMessageSink(&sink);
}
