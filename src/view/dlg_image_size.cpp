/*
 * Keeps four linked size fields in step, two in pixels and two in centimetres, and resizes the
 * image on OK. An edit runs OnFieldChanged, which reads all fields into the members, derives the
 * other values from the edited one, updates the memory label and writes back every field but that
 * one. The new size is always worked out against the current size taken in the constructor, so
 * rounding does not build up over several edits. accept reads the pixel fields afresh and passes
 * them to the resize command; the centimetre values only steer the pixels.
 */
#include "view/dlg_image_size.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::Dlu;
using dlg::MakeLabel;

namespace {

// The formats hold Korean text, so the result is decoded as UTF-8. A format may use fewer than
// three values, as surplus arguments are ignored.
QString Printf(const char* format, long a, long b = 0, long c = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return QString::fromUtf8(buf);
}

// What the float exchange writes: six significant digits.
QString FloatText(float v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return QString::fromLatin1(buf);
}

// side * num / den in 64 bits, kept within an int: the typed side may be
// anything an int holds.
int Proportional(int side, int num, int den)
{
    // Multiplies before dividing and drops the fraction: 333 * 100 / 200 gives 166. den must not
    // be 0; both callers test it first.
    const long long v = static_cast<long long>(side) * num / den;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

unsigned CDlgImageSize::SizeFlagFor(int index)
{
    // Index 0 and anything unexpected, such as -1 for no selection, fall to the plain mode.
    switch (index) {
    case 1: return SIZE_RESAMPLE;
    case 2: return SIZE_BICUBIC;
    default: return SIZE_NORMAL;
    }
}

CDlgImageSize::CDlgImageSize(CPaintImage* image, QWidget* parent) : QDialog(parent), m_pImage(image)
{
    setWindowTitle(LoadQString(IDS_IMAGE_SIZE_TITLE));
    setFixedSize(Dlu(0, 0, 175, 210).size());
    m_tip.Create(this);

    // Without an image the initial values stay: size 0 x 0, 72 DPI and 24 bits.
    if (image) {
        const Bitmap& b = image->m_bmpDisplay;
        m_nCurWidth = b.GetWidth();
        m_nCurHeight = b.GetHeight();
        m_nXRes = b.GetXResolution();
        m_nYRes = b.GetYResolution();
        m_nBits = image->m_nBitsPerPixel > 0 ? image->m_nBitsPerPixel : b.GetBitsPerPixel();
    }
    // Needs the size and depth set above. It stays fixed as the original figure that
    // SetMemoryLabel shows beside the new one.
    m_nCurMemory = imagecmd::MemoryFigure(m_nCurWidth, m_nCurHeight, m_nBits);

    m_groupMemory = new QGroupBox(this);
    m_groupMemory->setGeometry(Dlu(5, 7, 165, 46));
    dlg::SetId(m_groupMemory, 24338);
    QLabel* res = MakeLabel(this, Printf("해상도: %ld x %ld DPI", m_nXRes, m_nYRes), Dlu(11, 22, 158, 8), 4507);
    QLabel* curW = MakeLabel(this, Printf("너비: %ld pixels", m_nCurWidth), Dlu(11, 38, 70, 8), 4500);
    QLabel* curH = MakeLabel(this, Printf("높이: %ld pixels", m_nCurHeight), Dlu(94, 38, 70, 8), 4505);

    auto* group = new QGroupBox(LoadQString(IDS_PIXEL_DIMENSIONS_GROUP), this);
    group->setGeometry(Dlu(5, 60, 165, 48));
    QLabel* l = MakeLabel(this, LoadQString(IDS_PIXEL_WIDTH_LABEL), Dlu(14, 77, 32, 9), 4508); // as wide as the height's label
    m_edit[PixelWidth] = new QLineEdit(this);
    m_edit[PixelWidth]->setGeometry(Dlu(68, 75, 51, 12));
    l->setBuddy(m_edit[PixelWidth]);
    MakeLabel(this, QStringLiteral("pixels"), Dlu(122, 77, 30, 8));
    l = MakeLabel(this, LoadQString(IDS_PIXEL_HEIGHT_LABEL), Dlu(14, 92, 32, 9), 4511);
    m_edit[PixelHeight] = new QLineEdit(this);
    m_edit[PixelHeight]->setGeometry(Dlu(68, 90, 51, 12));
    l->setBuddy(m_edit[PixelHeight]);
    MakeLabel(this, QStringLiteral("pixels"), Dlu(122, 92, 30, 8));

    group = new QGroupBox(LoadQString(IDS_DOCUMENT_SIZE_GROUP), this);
    group->setGeometry(Dlu(5, 115, 165, 46));
    l = MakeLabel(this, LoadQString(IDS_DOCUMENT_WIDTH_LABEL), Dlu(14, 131, 47, 8), 24341);
    m_edit[DocWidth] = new QLineEdit(this);
    m_edit[DocWidth]->setGeometry(Dlu(68, 128, 51, 12));
    l->setBuddy(m_edit[DocWidth]);
    MakeLabel(this, QStringLiteral("cm"), Dlu(122, 131, 20, 8));
    l = MakeLabel(this, LoadQString(IDS_DOCUMENT_HEIGHT_LABEL), Dlu(14, 147, 50, 10), 24342);
    m_edit[DocHeight] = new QLineEdit(this);
    m_edit[DocHeight]->setGeometry(Dlu(68, 143, 51, 12));
    l->setBuddy(m_edit[DocHeight]);
    MakeLabel(this, QStringLiteral("cm"), Dlu(122, 145, 20, 9));
    // In the order of the Field enum, which also indexes m_edit.
    const int ids[4] = {24336, 24337, 24333, 24335};
    for (int i = 0; i < 4; ++i)
        dlg::SetId(m_edit[i], ids[i]);

    l = MakeLabel(this, LoadQString(IDS_RESAMPLE_MODE_LABEL), Dlu(5, 175, 58, 8), 4513);
    m_listResample = new QComboBox(this);
    m_listResample->setGeometry(Dlu(66, 174, 54, 12));
    dlg::SetId(m_listResample, 32004);
    l->setBuddy(m_listResample);
    m_checkRatio = new QCheckBox(LoadQString(IDS_KEEP_PROPORTIONS), this);
    m_checkRatio->setGeometry(Dlu(5, 194, 77, 9));
    dlg::SetId(m_checkRatio, 24331);

    dlg::AddOkCancel(this, Dlu(128, 172, 41, 13), Dlu(128, 191, 41, 13));

    // Opening: memory label, resampling list, document size, then the pixel
    // fields through their change handlers.
    m_groupMemory->setTitle(Printf("해상도/크기:  %d", m_nCurMemory) + QStringLiteral("K "));
    m_listResample->addItems({QStringLiteral("정상"), QStringLiteral("평균화"), QStringLiteral("Bicubic")});
    m_listResample->setCurrentIndex(0);
    const int xres = imagecmd::UsableDpi(m_nXRes), yres = imagecmd::UsableDpi(m_nYRes);
    // 2.54 cm to the inch: 800 pixels at 72 DPI are 800 * 2.54 / 72, about 28.22 cm.
    m_fDocWidth = static_cast<float>(m_nCurWidth * 2.54 / xres);
    m_fDocHeight = static_cast<float>(m_nCurHeight * 2.54 / yres);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.2f", double(m_fDocWidth));
    m_edit[DocWidth]->setText(QString::fromLatin1(buf));
    std::snprintf(buf, sizeof buf, "%8.2f", double(m_fDocHeight));
    m_edit[DocHeight]->setText(QString::fromLatin1(buf));
    // The fields start from the bound values, all 0, as the base initialisation writes them.
    m_edit[PixelWidth]->setText(QStringLiteral("0"));
    // OnFieldChanged reads all four fields each time, so each must hold a number before the first
    // call, or ReadAll would show its message while the dialog opens.
    m_edit[PixelHeight]->setText(QStringLiteral("0"));
    m_edit[PixelWidth]->setText(QString::number(m_nCurWidth));
    // Passing false skips the size limit, so a picture already larger than it opens without a
    // message. The new height is still 0 here; the call for the height below brings the label to
    // the real size.
    OnFieldChanged(PixelWidth, false);
    m_edit[PixelHeight]->setText(QString::number(m_nCurHeight));
    OnFieldChanged(PixelHeight, false);

    // textEdited is emitted for the user's edits and not for setText, so the fields WriteAll fills
    // in do not call OnFieldChanged again.
    for (int i = 0; i < 4; ++i)
        connect(m_edit[i], &QLineEdit::textEdited, this, [this, i] { OnFieldChanged(Field(i)); });
    m_edit[PixelWidth]->installEventFilter(this);
    m_edit[PixelHeight]->installEventFilter(this);

    m_tip.AddTool(res, IDS_TIP_IMAGE_RESOLUTION);
    m_tip.AddTool(curW, IDS_TIP_IMAGE_WIDTH);
    m_tip.AddTool(curH, IDS_TIP_IMAGE_HEIGHT);
    m_tip.AddTool(m_edit[PixelWidth], IDS_TIP_NEW_WIDTH_PIXELS);
    m_tip.AddTool(m_edit[PixelHeight], IDS_TIP_NEW_HEIGHT_PIXELS);
    m_tip.AddTool(m_edit[DocWidth], IDS_TIP_NEW_WIDTH_CM);
    m_tip.AddTool(m_edit[DocHeight], IDS_TIP_NEW_HEIGHT_CM);
    m_tip.AddTool(m_listResample, IDS_TIP_RESAMPLE_MODE);
    m_tip.AddTool(m_checkRatio, IDS_TIP_KEEP_PROPORTIONS);
}

void CDlgImageSize::ReadAll()
{
    int v = 0;
    float f = 0;
    if (dlg::ParseInt(m_edit[PixelWidth]->text(), v))
        m_nNewWidth = v;
    else
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
    if (dlg::ParseInt(m_edit[PixelHeight]->text(), v))
        m_nNewHeight = v;
    else
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
    if (dlg::ParseFloat(m_edit[DocWidth]->text(), f))
        m_fDocWidth = f;
    else
        AfxMessageBox(LoadQString(IDS_PARSE_REAL).toStdString(), MB_OK | MB_ICONWARNING);
    if (dlg::ParseFloat(m_edit[DocHeight]->text(), f))
        m_fDocHeight = f;
    else
        AfxMessageBox(LoadQString(IDS_PARSE_REAL).toStdString(), MB_OK | MB_ICONWARNING);
    // The list and the check box have no handlers of their own. Ticking the box changes no field
    // until the next edit brings control here.
    m_nResample = m_listResample->currentIndex();
    m_bKeepRatio = m_checkRatio->isChecked();
}

void CDlgImageSize::WriteAll(QLineEdit* skip)
{
    const QString texts[4] = {QString::number(m_nNewWidth), QString::number(m_nNewHeight), FloatText(m_fDocWidth),
                              FloatText(m_fDocHeight)};
    // Equal text is left alone, because setText moves the cursor and clears the modified flag that
    // eventFilter relies on. Skipping the edited field lets the user go on typing, for instance
    // after "12." in a centimetre field.
    for (int i = 0; i < 4; ++i)
        if (m_edit[i] != skip && m_edit[i]->text() != texts[i])
            m_edit[i]->setText(texts[i]);
}

void CDlgImageSize::SetMemoryLabel(bool sameSize, bool widthSide)
{
    // Uses the new size in the members, so OnFieldChanged must have finished its calculation
    // first.
    const int mem = imagecmd::MemoryFigure(m_nNewWidth, m_nNewHeight, m_nBits);
    // The two equal-size forms differ by a blank, as each field's handler writes it.
    QString text;
    if (sameSize)
        text = Printf(widthSide ? " 해상도/크기: %dK " : " 해상도/크기:  %dK ", mem);
    else
        text = Printf(" 해상도/크기: %dK (원본 크기: %dK) ", mem, m_nCurMemory);
    m_groupMemory->setTitle(text);
}

void CDlgImageSize::OnFieldChanged(Field field, bool typed)
{
    ReadAll();
    const bool widthSide = field == PixelWidth || field == DocWidth;
    const int xres = imagecmd::UsableDpi(m_nXRes), yres = imagecmd::UsableDpi(m_nYRes);
    // A centimetre value is turned into pixels first, so the limit and the proportions below are
    // handled in pixels for all four fields.
    if (field == DocWidth)
        m_nNewWidth = imagecmd::PixelsFromCm(m_fDocWidth, m_nXRes);
    else if (field == DocHeight)
        m_nNewHeight = imagecmd::PixelsFromCm(m_fDocHeight, m_nYRes);
    // Returns before anything is written back, so the other fields and the label keep their last
    // state. The member already holds the large value, but the next ReadAll replaces it from the
    // field.
    if (typed && widthSide && m_nNewWidth > imagecmd::kMaxSide) {
        AfxMessageBox(LoadQString(IDS_WIDTH_TOO_LARGE).toStdString(), MB_OK);
        return;
    }
    if (typed && !widthSide && m_nNewHeight > imagecmd::kMaxSide) {
        AfxMessageBox(LoadQString(IDS_HEIGHT_TOO_LARGE).toStdString(), MB_OK);
        return;
    }
    if (widthSide) {
        // Keeps the proportions of the current size: for 800 x 600, a new width of 400 gives 600 *
        // 400 / 800 = 300. The test for a positive width also guards the division when there is no
        // image.
        if (m_bKeepRatio && m_nCurWidth > 0) {
            m_nNewHeight = Proportional(m_nCurHeight, m_nNewWidth, m_nCurWidth);
            m_fDocHeight = imagecmd::CmFromPixelsTruncating(m_nNewHeight, yres);
        }
        // Only for an edit in pixels; a typed centimetre width stays as entered instead of being
        // replaced by a value converted back from whole pixels.
        if (field == PixelWidth)
            m_fDocWidth = imagecmd::CmFromPixelsFloat(m_nNewWidth, xres);
    } else {
        if (m_bKeepRatio && m_nCurHeight > 0) {
            m_nNewWidth = Proportional(m_nCurWidth, m_nNewHeight, m_nCurHeight);
            m_fDocWidth = imagecmd::CmFromPixelsTruncating(m_nNewWidth, xres);
        }
        if (field == PixelHeight)
            m_fDocHeight = imagecmd::CmFromPixelsTruncating(m_nNewHeight, yres);
    }
    // Both calls come last, when pixels and centimetres agree.
    SetMemoryLabel(m_nNewWidth == m_nCurWidth && m_nNewHeight == m_nCurHeight, widthSide);
    WriteAll(m_edit[field]);
}

bool CDlgImageSize::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_edit[PixelWidth] || watched == m_edit[PixelHeight])) {
        // Leaving a pixel field brings a typed value above the limit down to
        // it (a picture's own larger size, untouched, stays).
        const Field f = watched == m_edit[PixelWidth] ? PixelWidth : PixelHeight;
        int v = 0;
        // isModified is true only after the user's own edit. The setText below clears it, so the
        // same value is not corrected twice, and the limit itself passes the check in
        // OnFieldChanged, which refuses only larger values.
        if (m_edit[f]->isModified() && dlg::ParseInt(m_edit[f]->text(), v) && v > imagecmd::kMaxSide) {
            m_edit[f]->setText(QString::number(imagecmd::kMaxSide));
            OnFieldChanged(f);
        }
    }
    // The event is passed on, so the field still does its own work on losing focus.
    return QDialog::eventFilter(watched, event);
}

void CDlgImageSize::accept()
{
    int w = 0, h = 0;
    // Both fields must parse before any member changes. Otherwise the dialog stays open with the
    // focus in the field to correct.
    if (!dlg::ParseInt(m_edit[PixelWidth]->text(), w)) {
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
        m_edit[PixelWidth]->setFocus();
        return;
    }
    if (!dlg::ParseInt(m_edit[PixelHeight]->text(), h)) {
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
        m_edit[PixelHeight]->setFocus();
        return;
    }
    m_nNewWidth = w;
    m_nNewHeight = h;
    m_nResample = m_listResample->currentIndex();
    // With no image there is nothing to resize; the dialog closes and leaves the size and mode in
    // its members.
    if (!m_pImage) {
        QDialog::accept();
        return;
    }
    // Must be taken before the resize. If the newest step is still the same one afterwards, the
    // command recorded no new step.
    const UndoStep* newestBefore = NewestUndoStep(*m_pImage);
    const int result = imagecmd::ResizeImage(*m_pImage, w, h, SizeFlagFor(m_nResample));
    // The dialog closes only if the result and the step comparison count as done; otherwise it
    // stays open with its entries.
    if (dlg::SizeCommandDone(result, NewestUndoStep(*m_pImage) == newestBefore))
        QDialog::accept();
}
