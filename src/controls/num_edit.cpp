/*
 * Reads and writes a number with an optional unit, and keeps the text of an edit field a number
 * within its range. The free functions do the work on plain text, and CNumEdit hands them its
 * text, unit and limits. Typed characters and pasting keys are tried on a copy and refused before
 * they reach the field; input methods, drops, mouse releases and the context menu act first and
 * are checked afterwards. Both ways end in Refuse, which brings back the last value, selects it
 * and drops the characters that follow at once. Numbers use a decimal point in every locale.
 */
#include "controls/num_edit.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "platform/char_class.h"
#include "platform/message_sink.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Whether a decimal literal that did not fit a float was too large (true) or
// too small: the power of ten of its first significant digit decides.
bool IsOverflow(std::string_view lit)
{
    size_t i = 0;
    long long intDigits = 0, leadingFracZeros = 0;
    bool seenNonZero = false;
    while (i < lit.size() && IsDigit(lit[i])) {
        if (lit[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
        ++i;
    }
    if (i < lit.size() && lit[i] == '.') {
        ++i;
        while (!seenNonZero && i < lit.size() && IsDigit(lit[i])) {
            if (lit[i] != '0') seenNonZero = true;
            else ++leadingFracZeros;
            ++i;
        }
        while (i < lit.size() && IsDigit(lit[i])) ++i;
    }
    // The power of ten of the first significant digit: 12.5 gives 1, and 0.001 with its two
    // leading zeros gives -3.
    long long exp10 = intDigits > 0 ? intDigits - 1 : -(leadingFracZeros + 1);
    if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
        long long e = 0;
        while (i < lit.size() && IsDigit(lit[i])) {
            // Stops growing at ten digits so that a very long exponent cannot overflow; its
            // remaining digits are still passed over.
            if (e < 1000000000LL) e = e * 10 + (lit[i] - '0');
            ++i;
        }
        exp10 += neg ? -e : e;
    }
    // Only literals far outside the float range come here, so the sign is enough: 12.5e40 gives
    // 41, too large, and 0.001e-50 gives -53, too small.
    return exp10 >= 0;
}

} // namespace

// Each suffix starts with one space, which NumEditStripUnit relies on when it drops the first
// character. The degree sign is two UTF-8 bytes, so the text compared with it must be UTF-8 as
// well.
std::string_view NumEditUnitSuffix(int unit)
{
    switch (unit) {
    case NUMEDIT_UNIT_CM: return " cm";
    case NUMEDIT_UNIT_MM: return " mm";
    case NUMEDIT_UNIT_IN: return " in";
    case NUMEDIT_UNIT_PX: return " px";
    case NUMEDIT_UNIT_PT: return " pt";
    case NUMEDIT_UNIT_PERCENT: return " %";
    case NUMEDIT_UNIT_DEGREE: return " \xC2\xB0";
    default: return "";
    }
}

std::string NumEditStripUnit(std::string_view text, int unit)
{
    const std::string_view suffix = NumEditUnitSuffix(unit);
    if (!suffix.empty()) {
        // The unit counts with or without its space, so "12 cm" and "12cm" both give "12". It is
        // taken off once: "12 cm cm" leaves "12 cm", which is then no number.
        const std::string_view bare = suffix.substr(1);
        if (EndsWith(text, suffix)) return std::string(text.substr(0, text.size() - suffix.size()));
        if (EndsWith(text, bare)) return std::string(text.substr(0, text.size() - bare.size()));
    }
    return std::string(text);
}

// Returns 0 when no number starts the text, 1 when only white space surrounds it and 2 when other
// text follows it. The value is stored for both 1 and 2, and may be null.
int NumEditScan(std::string_view text, float* value)
{
    size_t i = 0;
    while (i < text.size() && IsSpaceC(text[i])) ++i;
    bool negative = false;
    // The sign is read here because from_chars does not accept a plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Plain decimal numbers only: no sign twice, no "inf", "nan" or hex.
    if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    float f = 0.0f;
    const auto [ptr, ec] = std::from_chars(first, last, f, std::chars_format::general);
    // A lone "." passes the check above and is turned away here.
    if (ec == std::errc::invalid_argument) return 0;
    // from_chars leaves f untouched when the number does not fit, so it is set here: 1e99 becomes
    // FLT_MAX and 1e-99 becomes 0.
    if (ec == std::errc::result_out_of_range)
        f = IsOverflow(std::string_view(first, static_cast<size_t>(ptr - first))) ? FLT_MAX : 0.0f;
    if (value) *value = negative ? -f : f;
    // In "1e" the number ends before the e, so a half typed exponent gives 2.
    for (const char* p = ptr; p < last; ++p)
        if (!IsSpaceC(*p)) return 2;
    return 1;
}

// Checks the sign before the number, because a lone sign would scan as no number though it may be
// the start of one. Empty text is NUMEDIT_NOT_NUMBER, both limits are allowed values, and the
// value is stored only on NUMEDIT_OK.
int NumEditValidate(std::string_view text, int unit, float minimum, float maximum, float* value)
{
    const std::string s = NumEditStripUnit(text, unit);
    if (s == "+" || s == "-") return NUMEDIT_SIGN;
    float f = 0.0f;
    if (NumEditScan(s, &f) != 1) return NUMEDIT_NOT_NUMBER;
    if (f > maximum || f < minimum) return NUMEDIT_RANGE;
    if (value) *value = f;
    return NUMEDIT_OK;
}

std::string FormatFixed(double value, int places)
{
    if (places < 0) places = 0;
    // Enough for common values; a double can have over 300 digits before the point, and then the
    // loop doubles the buffer until the text fits.
    std::string buf(64 + static_cast<size_t>(places), '\0');
    for (;;) {
        const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                             std::chars_format::fixed, places);
        if (ec == std::errc()) {
            buf.resize(static_cast<size_t>(ptr - buf.data()));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

// Reads the whole number at the start and ignores the rest: "12.7 cm" gives 12, and text without
// leading digits gives 0. Numbers too large for an int stop at its limits.
int ReadLeadingInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpaceC(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // Capped at every digit, so v * 10 cannot overflow. The cap is one above INT_MAX so that
        // -2147483648 still comes out exactly.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// ---------------------------------------------------------------- CNumEdit

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent), m_fMin(-FLT_MAX), m_fMax(FLT_MAX) {}

// The text is not rewritten: after a change from cm to mm, "5 cm" no longer validates until a new
// value is set.
void CNumEdit::SetUnit(int unit) { m_nUnit = unit; }

void CNumEdit::SetRange(float minimum, float maximum)
{
    m_fMin = minimum;
    m_fMax = maximum;
}

std::string CNumEdit::Text() const { return text().toStdString(); }

int CNumEdit::Validate() { return NumEditValidate(Text(), m_nUnit, m_fMin, m_fMax); }

void CNumEdit::SetDecimals(int places)
{
    // Other numbers of places are ignored and the former setting stays.
    if (places >= 0 && places <= 3) m_nDecimals = places;
}

QString& CNumEdit::BuildFormat(QString& out, float value)
{
    if (m_nDecimals >= 0) {
        // The places the decimal setting writes raise the shown precision; it
        // never goes down again.
        const std::string s = FormatFixed(value, m_nDecimals);
        const size_t dot = s.find('.');
        if (dot != std::string::npos) {
            const size_t places = s.size() - dot - 1;
            if (places > m_nShownDecimals) m_nShownDecimals = static_cast<BYTE>(places);
        }
    }
    // For two shown places this gives "%.2f".
    out = QStringLiteral("%.%1f").arg(m_nShownDecimals);
    return out;
}

std::string CNumEdit::FormatValue(float value)
{
    QString fmt;
    // Called for its effect on m_nShownDecimals, which the next line reads; the format string
    // itself is not used.
    BuildFormat(fmt, value);
    return FormatFixed(value, m_nShownDecimals) + std::string(NumEditUnitSuffix(m_nUnit));
}

BOOL CNumEdit::SetValue(float value)
{
    // A value outside the range leaves the text as it was.
    if (value > m_fMax || value < m_fMin) return FALSE;
    setText(QString::fromStdString(FormatValue(value)));
    return TRUE;
}

float CNumEdit::GetValue()
{
    float f = 0.0f;
    // Text that does not validate, an empty field or a lone sign included, reads as the minimum;
    // Validate tells the two cases apart.
    if (NumEditValidate(Text(), m_nUnit, m_fMin, m_fMax, &f) != NUMEDIT_OK) return m_fMin;
    return f;
}

// Checks neither unit nor range, unlike GetValue.
int CNumEdit::GetInt() const { return ReadLeadingInt(Text()); }

namespace {

// Whether a key press is one that arrives as a typed character: printable
// text, Backspace, and the Ctrl+V editing character. A cut (Ctrl+X as
// Shift+Delete) takes the text away as a deletion does, unchecked: a half
// typed value is no value yet either.
bool IsCharacterKey(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // With Ctrl or Alt, Backspace is not a typed character and goes to QLineEdit unchecked.
    if (e->key() == Qt::Key_Backspace) return !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_V) return true;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    if (t.isEmpty()) return false;
    // Keys such as Enter carry a control character as their text and do not count as typing.
    for (const QChar c : t)
        if (!c.isPrint()) return false;
    return true;
}

// Letters typed with Alt (or the Windows key) held are menu mnemonics and
// shortcuts, never text.
bool IsModifiedCharacter(const QKeyEvent* e)
{
    if (!(e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.front().isPrint();
}

} // namespace

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (IsModifiedCharacter(event)) {
        event->ignore(); // goes on to the window (mnemonics)
        return;
    }
    if (!IsCharacterKey(event)) {
        // Catches the other paste keys, such as Shift+Insert; Ctrl+V already counts as a character
        // key.
        if (event->matches(QKeySequence::Paste))
            CheckedKey(event);
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    // Set for a moment after a refusal, so that fast typing does not overwrite the value just put
    // back. The keys are accepted so that the parent does not get them.
    if (m_bDropChars) {
        event->accept();
        return;
    }
    // Qt does not support exceptions leaving an event handler, so none may get out here.
    try {
        OnChar(event);
    } catch (...) {
        event->accept();
    }
}

bool CNumEdit::OnChar(QKeyEvent* event)
{
    // A typed space is swallowed without a message; spaces inside pasted text still go through the
    // check.
    if (event->text() == QLatin1String(" ")) {
        event->accept();
        return false;
    }
    return CheckedKey(event);
}

QString CNumEdit::TextAfter(const QKeyEvent& key) const
{
    // The key typed into a copy of the field, past every filter.
    QLineEdit copy;
    // Set before the text, so that a key the full field would not take changes nothing in the copy
    // either.
    copy.setMaxLength(maxLength());
    copy.setText(text());
    if (hasSelectedText())
        copy.setSelection(selectionStart(), selectionLength());
    else
        copy.setCursorPosition(cursorPosition());
    // A fresh event, so that the copy cannot change the accepted state of the real one.
    QKeyEvent press(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    static_cast<QObject&>(copy).event(&press);
    return copy.text();
}

bool CNumEdit::CheckedKey(QKeyEvent* event)
{
    // Checked before it is typed: a refused key leaves the text, and the
    // undo steps of what was typed before it, as they were.
    const QString after = TextAfter(*event);
    // A key that changes nothing passes even if the present text is not valid. Every text on the
    // way must be in range: with limits 10 and 50, a 2 typed into an emptied field is refused.
    const int result = after == text() ? NUMEDIT_OK : NumEditValidate(after.toStdString(), m_nUnit, m_fMin, m_fMax);
    if (result != NUMEDIT_OK && result != NUMEDIT_SIGN) {
        event->accept();
        // The field still holds the text from before the key, so GetValue gives the value to go
        // back to.
        Refuse(GetValue(), result, true);
        return true;
    }
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (result == NUMEDIT_OK && text() != before) {
        QString unused;
        // Only the raising of the shown decimals is wanted here; the string is thrown away.
        BuildFormat(unused, GetValue());
    }
    return false;
}

template <class Change>
bool CNumEdit::CheckedChange(Change&& change)
{
    // Text and value are taken before the change, since afterwards the old value could no longer
    // be read from the field.
    const QString before = text();
    const float previous = GetValue();
    // The change may run an event loop, as the menu does, and the field may be deleted in it. No
    // member may be touched after that.
    QPointer<CNumEdit> self(this);
    change();
    if (!self || text() == before)
        return false;
    const int result = Validate();
    if (result == NUMEDIT_OK) {
        QString unused;
        BuildFormat(unused, GetValue());
        return false;
    }
    if (result == NUMEDIT_SIGN)
        return false;
    Refuse(previous, result, false);
    return true;
}

void CNumEdit::Refuse(float previous, int result, bool typed)
{
    if (typed) {
        // The key was never typed: the previous value goes in as an edit of
        // its own, so that Ctrl+Z still undoes the typing before it.
        const QString shown = QString::fromStdString(FormatValue(previous));
        // Skipped when the text is already right, so that no needless undo step is added.
        if (text() != shown) {
            selectAll();
            insert(shown);
        }
    } else {
        // Goes through setText, which clears the undo history, so Ctrl+Z cannot bring the refused
        // text back.
        SetValue(previous);
    }
    selectAll();
    m_bDropChars = true;
    // Fires once control is back in the event loop. With this as its context, the timer is dropped
    // if the field is deleted first.
    QTimer::singleShot(0, this, [this] { m_bDropChars = false; });
    if (m_bMessages)
        AfxMessageBox(result == NUMEDIT_RANGE ? "Given value is out of range.\n"
                                              : "Characters must be a number.\n",
                      MB_OK | MB_ICONWARNING);
}

void CNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed is not part of text(), so only what the input method commits is
    // checked.
    CheckedChange([&] { QLineEdit::inputMethodEvent(event); });
}

void CNumEdit::dropEvent(QDropEvent* event)
{
    CheckedChange([&] { QLineEdit::dropEvent(event); });
}

void CNumEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X selection.
    CheckedChange([&] { QLineEdit::mouseReleaseEvent(event); });
}

void CNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Run here, so that what its commands did is checked when it closes.
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu is a child of the field and is deleted with it. The guard is then null, and the
    // delete below does nothing.
    QPointer<QMenu> guard(menu);
    CheckedChange([&] { menu->exec(event->globalPos()); });
    delete guard.data();
    event->accept();
}
