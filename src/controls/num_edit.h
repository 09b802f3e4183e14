// Numeric edit: a line edit that holds its text to a number inside a range,
// with a unit suffix and a number of decimal places.
#pragma once

#include <string>
#include <string_view>

#include <QLineEdit>

#include "platform/wintypes.h"

// Validation results.
enum : int {
    NUMEDIT_OK = 0,         // a number inside the range
    NUMEDIT_RANGE = 1,      // a number outside the range
    NUMEDIT_NOT_NUMBER = 2, // empty, no leading number, or a word after it
    NUMEDIT_SIGN = 3,       // a lone "+" or "-", still being typed
};

// Unit codes (other codes: no suffix).
enum : int {
    NUMEDIT_UNIT_CM = 0, NUMEDIT_UNIT_MM = 1, NUMEDIT_UNIT_IN = 2, NUMEDIT_UNIT_PX = 3,
    NUMEDIT_UNIT_PT = 4, NUMEDIT_UNIT_PERCENT = 5, NUMEDIT_UNIT_DEGREE = 6, NUMEDIT_UNIT_NONE = 9,
};

// ---- the text rules, free of any widget --------------------------------

// The suffix written after a value (" cm" ... " °", UTF-8), empty for codes
// other than 0..6.
std::string_view NumEditUnitSuffix(int unit);
// The text with the unit's ending removed ("30 %" and "30%" give "30").
std::string NumEditStripUnit(std::string_view text, int unit);
// Reads a float the way "%f%s" scans: leading blanks, an optional sign and a
// decimal number, then an optional word. Returns how many items matched: 0
// (no number), 1 (a number and nothing but blanks) or 2 (a word follows).
// Locale-independent; a number too large for a float saturates at the
// largest float, one too small becomes 0.
int NumEditScan(std::string_view text, float* value);
// Validation of a text for a unit and a range; *value gets the number when
// the result is NUMEDIT_OK.
int NumEditValidate(std::string_view text, int unit, float minimum, float maximum,
                    float* value = nullptr);
// "%.Nf" in the C locale, whatever the process locale is.
std::string FormatFixed(double value, int places);
// The signed integer at the start of a text (leading blanks skipped, digits up
// to the first other character, 0 when there are none), saturated to the int
// range: how option panels and dialogs read a numeric edit.
int ReadLeadingInt(std::string_view text);

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumEdit(QWidget* parent = nullptr);

    virtual void SetUnit(int unit);
    virtual void SetRange(float minimum, float maximum);
    virtual int Validate();
    virtual void SetDecimals(int places);
    virtual BOOL SetValue(float value);
    virtual float GetValue();
    // The printf-style format ("%.2f") that values are written with; raises
    // the shown decimals to what the decimal setting gives for `value`.
    virtual QString& BuildFormat(QString& out, float value);

    // Refused characters show a message box when this is on (off by default).
    void EnableMessages(BOOL on) { m_bMessages = on; }

    int GetUnit() const { return m_nUnit; }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    // The text as an integer, read like GetDlgItemInt (saturating).
    int GetInt() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Text that arrives other than by typing (pasted, dropped, composed by an
    // input method, from the context menu) meets the typed-character check.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The typed-character check; returns true when the character was refused.
    bool OnChar(QKeyEvent* event);

private:
    // Runs a change of the text and refuses its result unless it is a number
    // in range (or a sign being typed): the previous value is written back.
    // (Changes that do not come from a key: a drop, the input method, the
    // context menu.)
    template <class Change>
    bool CheckedChange(Change&& change);
    // A typed key's change, checked before it is made; true when refused.
    bool CheckedKey(QKeyEvent* event);
    // The text the key would leave.
    QString TextAfter(const QKeyEvent& key) const;
    // typed: the refused change was a key never let through.
    void Refuse(float previous, int result, bool typed);
    std::string Text() const;
    std::string FormatValue(float value);

    // Starts at percent so that option panels' "100 %" texts read as numbers.
    int m_nUnit = NUMEDIT_UNIT_PERCENT;
    int m_nDecimals = -1; // -1: no format chosen yet, formats to nothing
    BYTE m_nShownDecimals = 0;
    float m_fMin;
    float m_fMax;
    BOOL m_bMessages = FALSE;
    // Characters queued behind a refused one are dropped until the event
    // queue has been drained once.
    bool m_bDropChars = false;
};
