/*
 * Turns a Windows-style message box request into a modal Qt dialog and its answer back into an ID
 * code. The type packs two choices: bits 4 to 7 pick the icon, bits 0 to 3 the buttons. Show
 * blocks in exec until the user answers, then compares the clicked button with the ones it added.
 */
#include "app/shell_message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/string_table.h"

int ShellMessageSink::Show(const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.empty() ? QString::fromStdString(LoadStringRes(130)) : QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // MB_YESNO | MB_ICONQUESTION is 0x24: 0x20 picks the icon here and 0x04 the buttons below.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QAbstractButton *yes = nullptr, *no = nullptr, *ok = nullptr;
    switch (type & 0x0F) {
    case MB_YESNOCANCEL:
        yes = box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole);
        // As the escape button, it also answers for the Escape key and for closing the box.
        box.setEscapeButton(box.addButton(QString::fromStdString(LoadStringRes(10010)), QMessageBox::RejectRole));
        break;
    case MB_YESNO:
        yes = box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
        // With no reject button, Qt takes the only NoRole button for Escape, so closing the box
        // answers IDNO.
        no = box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole);
        break;
    case MB_OKCANCEL:
        ok = box.addButton(QString::fromStdString(LoadStringRes(10009)), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(QString::fromStdString(LoadStringRes(10010)), QMessageBox::RejectRole));
        break;
    default:
        ok = box.addButton(QString::fromStdString(LoadStringRes(10009)), QMessageBox::AcceptRole);
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Buttons not added stay null, so a null clicked must be ruled out first or it would match one
    // of them.
    if (clicked && clicked == yes)
        return IDYES;
    if (clicked && clicked == no)
        return IDNO;
    if (clicked && clicked == ok)
        return IDOK;
    // Cancel has no pointer of its own and ends here as IDCANCEL; a plain MB_OK box can only give
    // IDOK.
    return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
}
