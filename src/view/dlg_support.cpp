/*
 * Gives the dialogs their shared geometry, number parsing, messages and stock controls. The
 * parsers report failure by returning false and leave the output as it was, so a caller can keep
 * its last good value.
 */
#include "view/dlg_support.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "image/image_commands.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

namespace dlg {

// Each of the four numbers is scaled and cut to a whole pixel on its own: (5, 5, 159, 59) becomes
// (7, 8, 238, 95).
QRect Dlu(int x, int y, int w, int h)
{
    // An 8-point dialog font averages 6 x 13 pixels: 4 horizontal and 8
    // vertical units to a character.
    auto hx = [](int v) { return v * 6 / 4; };
    auto vy = [](int v) { return v * 13 / 8; };
    return QRect(hx(x), vy(y), hx(w), vy(h));
}

namespace {

// The number part without the surrounding blanks, in plain ASCII.
std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

} // namespace

bool ParseUInt(const QString& text, unsigned& value)
{
    const std::string s = Trimmed(text);
    // Ten digits hold the largest unsigned number and keep the sum below far from overflow.
    // Leading zeros count too, so an 11-digit 00000000012 is refused.
    if (s.empty() || s.size() > 10)
        return false;
    unsigned long long v = 0;
    for (char c : s) {
        // Signs are refused as well: "+5" fails here but passes ParseInt.
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    value = unsigned(v);
    return true;
}

bool ParseInt(const QString& text, int& value)
{
    const std::string s = Trimmed(text);
    if (s.empty())
        return false;
    // strtoll sets errno when the number is too big but does not clear it on success, so an old
    // error would look like a new one.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The end pointer must reach the terminator, which refuses "12px"; the range test then makes
    // the cast to int exact.
    if (errno != 0 || *end != '\0' || end == s.c_str() || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int(v);
    return true;
}

bool ParseFloat(const QString& text, float& value)
{
    // Locale-independent, and "2." (a number still being typed) is a number.
    const std::string s = Trimmed(text);
    if (s.empty())
        return false;
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "1.5x" parses as 1.5 and is
    // refused because text is left over.
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = v;
    return true;
}

// Any result other than the two failure codes counts as success.
bool SizeCommandDone(int result, bool imageUnchanged)
{
    if (result == imagecmd::CMD_BAD_SIZE) {
        AfxMessageBox(LoadStringRes(IDS_BAD_IMAGE_SIZE), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (result == imagecmd::CMD_NO_MEMORY) {
        ReportOutOfMemory(imageUnchanged);
        return false;
    }
    return true;
}

std::string RangeMessage(long long low, long long high)
{
    // Each arg call fills the lowest-numbered marker left, so low has to come before high.
    return LoadQString(IDS_PARSE_INT_RANGE).arg(low).arg(high).toStdString();
}


void SetId(QWidget* w, int id) { w->setObjectName(QString::number(id)); }

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r, int id)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    // An id of 0 leaves the label without an object name.
    if (id)
        SetId(l, id);
    return l;
}

void AddOkCancel(QDialog* dialog, const QRect& ok, const QRect& cancel)
{
    auto* okButton = new QPushButton(LoadQString(IDS_OK), dialog);
    okButton->setGeometry(ok);
    okButton->setDefault(true);
    SetId(okButton, 1);
    auto* cancelButton = new QPushButton(LoadQString(IDS_CANCEL), dialog);
    cancelButton->setGeometry(cancel);
    SetId(cancelButton, 2);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace dlg
