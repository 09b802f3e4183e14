/*
 * Tests the number edit from its free parsing and formatting functions up to real key presses and
 * drops. A character that would leave the text invalid is refused: the previous value returns with
 * its text selected, and keys already queued behind it are dropped until a posted reset has run.
 * Tests that type on after a refusal therefore process events first, otherwise the next key would
 * be dropped as well.
 */
#include <cfloat>
#include <clocale>
#include <climits>

#include <QKeyEvent>
#include <QMimeData>
#include <QDropEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/num_edit.h"
#include "platform/message_sink.h"

namespace {

// One text with the unit and range it is read under. In the table unit 5 strips a percent sign, 6
// a degree sign and 9 nothing; value is the number read when the result is NUMEDIT_OK and the
// minimum otherwise.
struct ValidateCase {
    const char* text;
    int unit;
    float min, max;
    int result;
    float value; // GetValue
};

TEST(NumEditText, ValidateAndGetValueTable)
{
    const ValidateCase cases[] = {
        {"30 %", 5, 0, 100, NUMEDIT_OK, 30},
        {"30%", 5, 0, 100, NUMEDIT_OK, 30},
        {"30 %", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},      // no unit to strip: minimum
        {"45\xC2\xB0", 6, 0, 360, NUMEDIT_OK, 45},
        {"45 \xC2\xB0", 6, 0, 360, NUMEDIT_OK, 45},
        {"45", 6, 0, 360, NUMEDIT_OK, 45},
        {"  12  ", 9, 0, 100, NUMEDIT_OK, 12},
        {"1e2", 9, 0, 1000, NUMEDIT_OK, 100},
        {"+7.5", 9, 0, 10, NUMEDIT_OK, 7.5f},
        {"12abc", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},
        {"12 px", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},
        {"", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},
        {"-", 9, -999, 999, NUMEDIT_SIGN, -999},
        {"+", 9, -999, 999, NUMEDIT_SIGN, -999},
        {"+-3", 9, -999, 999, NUMEDIT_NOT_NUMBER, -999},
        {"nan", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},
        {"inf", 9, 0, 100, NUMEDIT_NOT_NUMBER, 0},
        {"101", 9, 1, 100, NUMEDIT_RANGE, 1},
        {"100", 9, 1, 100, NUMEDIT_OK, 100},              // both ends included
        {"0.5", 9, 1, 100, NUMEDIT_RANGE, 1},
        {"1e39", 9, -FLT_MAX, FLT_MAX, NUMEDIT_OK, FLT_MAX}, // saturates, no infinity
        {"-1e39", 9, -FLT_MAX, FLT_MAX, NUMEDIT_OK, -FLT_MAX},
        {"1e-60", 9, -1, 1, NUMEDIT_OK, 0},
        {"00000000000000000000000000000000000000000000000001", 9, 0, 2, NUMEDIT_OK, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same row goes through the free function and then through a widget, and both must
        // agree. setText puts the text in without the check that typed characters meet, which lets
        // the invalid rows reach Validate.
        EXPECT_EQ(NumEditValidate(c.text, c.unit, c.min, c.max), c.result);
        CNumEdit edit;
        edit.SetUnit(c.unit);
        edit.SetRange(c.min, c.max);
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.Validate(), c.result);
        EXPECT_EQ(edit.GetValue(), c.value);
    }
}

TEST(NumEditText, LeadingIntegerSaturates)
{
    EXPECT_EQ(ReadLeadingInt(" 100 %"), 100);
    EXPECT_EQ(ReadLeadingInt("-12abc"), -12);
    EXPECT_EQ(ReadLeadingInt("abc"), 0);
    EXPECT_EQ(ReadLeadingInt("99999999999999999999"), INT_MAX);
    // Digits beyond the range of int stop at its limits instead of wrapping. This number is
    // -FLT_MAX written out, a text that an edit without a range can hold.
    EXPECT_EQ(ReadLeadingInt("-340282346638528859811704183484516925440"), INT_MIN);
}

TEST(NumEditText, ParsingAndFormattingIgnoreTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale may reuse the buffer it returned, so the name is copied before the next call. A
    // failed setlocale changes nothing, so an early return from the ASSERT below leaves the locale
    // as it was.
    const std::string saved = old ? old : "C";
    const char* got = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if ((got = std::setlocale(LC_NUMERIC, name))) break;
    // scripts/setup generates de_DE.UTF-8; without one this check would prove nothing.
    ASSERT_NE(got, nullptr) << "no locale with a decimal comma is installed";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    float v = 0;
    EXPECT_EQ(NumEditScan("3.5", &v), 1);
    EXPECT_EQ(v, 3.5f);
    EXPECT_EQ(FormatFixed(3.25, 2), "3.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

class NumEditTyping : public ::testing::Test {
protected:
    // Leaves the cursor at the end, so the next key typed is appended to the text.
    void Make(float min, float max, int unit, const char* text)
    {
        edit.SetRange(min, max);
        edit.SetUnit(unit);
        edit.setText(QString::fromUtf8(text));
        edit.setCursorPosition(edit.text().size());
    }
    CNumEdit edit;
};

TEST_F(NumEditTyping, RefusedCharacterRestoresPreviousValueSelected)
{
    Make(1, 100, 9, "50");
    // The key would make 500, above the maximum of 100.
    QTest::keyClick(&edit, '0');
    EXPECT_EQ(edit.text(), "50");
    EXPECT_EQ(edit.selectedText(), "50");
    QCoreApplication::processEvents(); // the refusal's reset is queued

    Make(0, 255, 9, "7");
    // Deleting the only digit would leave an empty text, which is not a number, so this is refused
    // too.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "7");
    EXPECT_TRUE(edit.hasSelectedText());
    QCoreApplication::processEvents(); // the refusal's reset is queued

    // The unit suffix comes back with the previous value.
    Make(0, 360, 6, "45");
    QTest::keyClick(&edit, 'x');
    EXPECT_EQ(edit.text(), QString::fromUtf8("45 \xC2\xB0"));
    QCoreApplication::processEvents(); // the refusal's reset is queued

    // A selected text is replaced by the next character.
    QTest::keyClick(&edit, '9');
    EXPECT_EQ(edit.text(), "9");
}

TEST_F(NumEditTyping, AcceptedCharactersSignAndBlank)
{
    Make(-999, 999, 9, "");
    QTest::keyClick(&edit, '-');
    EXPECT_EQ(edit.text(), "-");
    EXPECT_EQ(edit.GetValue(), -999.0f);
    QTest::keyClicks(&edit, "12");
    EXPECT_EQ(edit.text(), "-12");
    // A blank is swallowed without a reset: the cursor stays at 1, with no jump and no restored
    // value as after a refusal.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, ' ');
    EXPECT_EQ(edit.text(), "-12");
    EXPECT_EQ(edit.cursorPosition(), 1);
}

TEST_F(NumEditTyping, CharactersQueuedBehindARefusedOneAreDropped)
{
    Make(1, 100, 9, "50");
    // The keys are posted, not sent, so that 1, 2 and 3 already wait when 0 is refused for making
    // 500. The refusal leaves 50 selected; if the 1 got through it would replace the text.
    for (char c : {'0', '1', '2', '3'})
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier,
                                                         QString(QChar(c))));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "50");
    QCoreApplication::processEvents(); // the refusal's reset is queued
    // Once the queue has drained typing works again (replacing the selection).
    QTest::keyClick(&edit, '4');
    EXPECT_EQ(edit.text(), "4");
}

TEST_F(NumEditTyping, MessagesOnlyWhenEnabled)
{
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    Make(1, 100, 9, "50");
    QTest::keyClick(&edit, '0');
    EXPECT_TRUE(sink.entries.empty());
    QCoreApplication::processEvents(); // the refusal's reset is queued
    edit.EnableMessages(TRUE);
    // The refusal left the whole text selected; placing the cursor clears that, so the 0 is
    // appended and makes 500 again.
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, '0');
    QCoreApplication::processEvents(); // the refusal's reset is queued
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, 'a');
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "Given value is out of range.\n");
    EXPECT_EQ(sink.entries[1].text, "Characters must be a number.\n");
}

// Dropped text meets the typed check (the drag itself needs a second
// program under X; the drop is the part that is ours).
TEST(NumEditDrop, DroppedTextIsCheckedAsTyped)
{
    // The using declaration makes the handler public, so the test can call it directly with an
    // event of its own.
    struct Target : CNumEdit {
        using CNumEdit::dropEvent;
    };
    struct Case {
        const char* dropped;
        const char* after; // null: taken (where it lands depends on the drop position)
    };
    // Wherever the 7 lands in 50 the result is 750, 570 or 507, all within 1 to 1000, so the last
    // case holds without knowing the drop position.
    const Case cases[] = {{"2000000000", "50"}, {"abc", "50"}, {"7", nullptr}};
    for (const Case& c : cases) {
        Target edit;
        edit.SetRange(1, 1000);
        edit.SetUnit(9);
        edit.setText(QStringLiteral("50"));
        QMimeData data;
        data.setText(QString::fromUtf8(c.dropped));
        QDropEvent drop(QPointF(edit.width() - 2, edit.height() / 2), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        edit.dropEvent(&drop);
        if (c.after)
            EXPECT_EQ(edit.text(), QString::fromUtf8(c.after)) << c.dropped;
        else
            EXPECT_TRUE(edit.text().contains(QString::fromUtf8(c.dropped))) << c.dropped;
    }
}

TEST(NumEditFormat, DecimalsAndRange)
{
    CNumEdit edit;
    edit.SetUnit(9);
    EXPECT_TRUE(edit.SetValue(3.6f));
    EXPECT_EQ(edit.text(), "4"); // no decimals chosen: none written

    edit.SetDecimals(2);
    edit.SetDecimals(5); // ignored
    EXPECT_TRUE(edit.SetValue(3.14159f));
    EXPECT_EQ(edit.text(), "3.14");
    QString fmt;
    EXPECT_EQ(edit.BuildFormat(fmt, 1.0f), "%.2f");

    // The shown precision never goes down.
    edit.SetDecimals(3);
    edit.SetValue(1.0f);
    edit.SetDecimals(1);
    edit.SetValue(2.5f);
    EXPECT_EQ(edit.text(), "2.500");

    edit.SetRange(0, 10);
    EXPECT_FALSE(edit.SetValue(10.001f));
    EXPECT_EQ(edit.text(), "2.500");

    // An edit without a range writes its minimum in full, not in exponent form.
    CNumEdit wide;
    wide.SetUnit(5);
    // No range was set, so the lowest float is accepted. Its 39 digits exceed int, and GetInt
    // stops at INT_MIN.
    wide.SetValue(-FLT_MAX);
    EXPECT_EQ(wide.text(), "-340282346638528859811704183484516925440 %");
    EXPECT_EQ(wide.GetInt(), INT_MIN);
}

} // namespace
