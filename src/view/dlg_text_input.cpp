/*
 * Lets the user type a text and choose its face, size and styles, and leaves the answers in public
 * members. OnInitDialog runs from the constructor, builds the controls and connects them last.
 * Each face, size or style handler changes its member and calls UpdatePreviewFont, which rebuilds
 * the text box's font from all of them; the text is copied on each edit, so OK has nothing left to
 * collect. RunTextDialog shows the dialog, or passes it to a runner installed beforehand.
 */
#include "view/dlg_text_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/font_combo.h"
#include "controls/skin_button.h"
#include "platform/fonts_qt.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

namespace {

// The style toggles' faces, drawn here: a letter in its own style, raised
// when up and sunken when down.
QImage StyleFace(QChar letter, bool down, const QFont& base, void (*style)(QFont&))
{
    // The image is 24 by 23, so its last column is 23 and its last row 22, where the edge lines
    // run.
    QImage img(24, 23, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    // A light top and left edge with a dark bottom and right one looks raised; the down face swaps
    // light and dark.
    p.setPen(down ? QColor(128, 128, 128) : Qt::white);
    p.drawLine(0, 0, 23, 0);
    p.drawLine(0, 0, 0, 22);
    p.setPen(down ? Qt::white : QColor(64, 64, 64));
    p.drawLine(23, 0, 23, 22);
    p.drawLine(0, 22, 23, 22);
    // The fill starts at 1, 1 and is 22 by 21, which leaves the one-pixel edge just drawn visible.
    if (down)
        p.fillRect(1, 1, 22, 21, QColor(168, 168, 168));
    // The style function changes this copy, so base serves the next face unaltered.
    QFont f = base;
    f.setPixelSize(14);
    style(f);
    p.setFont(f);
    p.setPen(Qt::black);
    // The letter moves one pixel right and down with the pressed face.
    p.drawText(QRect(down ? 1 : 0, down ? 1 : 0, 24, 23), Qt::AlignCenter, QString(letter));
    return img;
}

// Renders both faces in advance and gives them to the button. The region must match StyleFace's 24
// by 23, and callers space x by 24 so that the four buttons touch.
CSkinButton* MakeStyleButton(QWidget* parent, UINT id, int x, QChar letter, const QFont& font, void (*style)(QFont&))
{
    auto* b = new CSkinButton(SKIN_CHECKBOX, parent);
    b->Create(QString(), WS_VISIBLE | 0x3, x, 60, QRegion(0, 0, 24, 23), parent, id);
    b->SetSkinImages(StyleFace(letter, false, font, style), StyleFace(letter, true, font, style), QImage(), QImage(),
                     QImage(), QImage(), 0, FALSE, 0);
    return b;
}

// Holds the one runner shared by the program, made on first use and empty until
// SetTextDialogRunner fills it.
TextDialogRunner& Runner()
{
    static TextDialogRunner runner;
    return runner;
}

} // namespace

void SetTextDialogRunner(TextDialogRunner runner) { Runner() = std::move(runner); }

// Calling an empty std::function throws, so it is tested first. Setting an empty runner brings
// DoModal back.
int RunTextDialog(CDlgTextInput& dialog) { return Runner() ? Runner()(dialog) : dialog.DoModal(); }

// Everything is built here rather than when the dialog opens, so a runner can work with the
// controls without showing it.
CDlgTextInput::CDlgTextInput(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("문자 입력"));
    setFixedSize(600, 420);
    OnInitDialog();
}

CDlgTextInput::~CDlgTextInput() = default;

void CDlgTextInput::OnInitDialog()
{
    m_fontDialog = font();
    m_fontDialog.setPixelSize(12);
    m_fontDialog.setWeight(QFont::Normal);
    // Takes the four edges, not a size: 20, 23, 70, 38 makes a control 50 wide and 15 high. The
    // text box below uses setGeometry directly, with width and height.
    auto place = [&](QWidget* w, int l, int t, int r, int b) {
        w->setGeometry(l, t, r - l, b - t);
        w->setFont(m_fontDialog);
    };

    m_stStyle = new QLabel(QStringLiteral("스타일:"), this);
    m_stStyle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_stStyle, 20, 23, 70, 38);

    m_cbFont = new CFontCombo(this);
    m_cbFont->Create(QRect(75, 20, 160, 380), this, 4616);
    m_cbFont->setFont(m_fontDialog);
    m_strFontName = QStringLiteral("굴림체");
    m_cbFont->SelectFace(m_strFontName);

    m_stSize = new QLabel(QStringLiteral("크기:"), this);
    m_stSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_stSize, 250, 23, 300, 38);

    m_cbSize = new QComboBox(this);
    place(m_cbSize, 305, 20, 360, 40);
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72",
                          "100"})
        m_cbSize->addItem(QString::fromLatin1(s));
    // Index 4 is "12", the starting value of m_nSize. The list is not connected yet, so the two
    // must be kept equal by hand.
    m_cbSize->setCurrentIndex(4);

    m_btnBold = MakeStyleButton(this, 24383, 30, QLatin1Char('B'), m_fontDialog, [](QFont& f) { f.setBold(true); });
    m_btnItalic = MakeStyleButton(this, 24385, 54, QLatin1Char('I'), m_fontDialog, [](QFont& f) { f.setItalic(true); });
    m_btnUnderline =
        MakeStyleButton(this, 24384, 78, QLatin1Char('U'), m_fontDialog, [](QFont& f) { f.setUnderline(true); });
    m_btnStrikeOut =
        MakeStyleButton(this, 24386, 102, QLatin1Char('S'), m_fontDialog, [](QFont& f) { f.setStrikeOut(true); });

    m_btnAntialias = new QCheckBox(QStringLiteral("엔티에일리어싱(&A)"), this);
    place(m_btnAntialias, 140, 65, 240, 83);
    // The box starts from the member, since OnAntialias flips the member instead of reading the
    // box; the two agree only if they start equal.
    m_btnAntialias->setChecked(m_bAntialias);

    m_stPrompt = new QLabel(LoadQString(IDS_TEXT_INPUT_PLACEHOLDER), this);
    place(m_stPrompt, 10, 120, 300, 136);

    m_edText = new QPlainTextEdit(this);
    m_edText->setGeometry(10, 140, 575, 245);
    m_edText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edText->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_btnOK = new QPushButton(LoadQString(IDS_OK), this);
    place(m_btnOK, 510, 10, 585, 30);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    place(m_btnCancel, 510, 50, 585, 70);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cbFont, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeFont(); });
    connect(m_cbSize, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeSize(); });
    connect(m_edText, &QPlainTextEdit::textChanged, this, [this] { OnChangeText(); });
    connect(m_btnBold, &QAbstractButton::clicked, this, [this] { OnBold(); });
    connect(m_btnItalic, &QAbstractButton::clicked, this, [this] { OnItalic(); });
    connect(m_btnUnderline, &QAbstractButton::clicked, this, [this] { OnUnderline(); });
    connect(m_btnStrikeOut, &QAbstractButton::clicked, this, [this] { OnStrikeOut(); });
    connect(m_btnAntialias, &QCheckBox::clicked, this, [this] { OnAntialias(); });
    // The first selections were made before the connections, so the preview has to be set once
    // explicitly.
    UpdatePreviewFont();
    // What is typed first is the text, not a font name for the font list.
    m_edText->setFocus(Qt::OtherFocusReason);
}

void CDlgTextInput::OnSelChangeFont()
{
    // With no entry selected the index is -1, and the last chosen face stays.
    if (m_cbFont->currentIndex() >= 0)
        m_strFontName = m_cbFont->currentText();
    UpdatePreviewFont();
}

void CDlgTextInput::OnChangeText()
{
    // The lines as a multi-line edit box gives them: carriage return and line feed.
    m_strText = m_edText->toPlainText();
    // toPlainText separates lines with a single line feed. The whole text is fetched anew each
    // time, so the replacement cannot double a carriage return it added earlier.
    m_strText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CDlgTextInput::OnBold()
{
    // Flips the member without asking the button, so it must run exactly once per click. The other
    // style handlers work the same way.
    m_bBold = !m_bBold;
    UpdatePreviewFont();
}

void CDlgTextInput::OnItalic()
{
    m_bItalic = !m_bItalic;
    UpdatePreviewFont();
}

void CDlgTextInput::OnUnderline()
{
    m_bUnderline = !m_bUnderline;
    UpdatePreviewFont();
}

void CDlgTextInput::OnStrikeOut()
{
    m_bStrikeOut = !m_bStrikeOut;
    UpdatePreviewFont();
}

// The preview font carries no anti-aliasing setting, so there is nothing to update.
void CDlgTextInput::OnAntialias() { m_bAntialias = !m_bAntialias; }

void CDlgTextInput::OnSelChangeSize()
{
    bool ok = false;
    const int size = m_cbSize->currentText().toInt(&ok);
    // Text that is not a positive number keeps the previous size.
    if (ok && size > 0)
        m_nSize = size;
    UpdatePreviewFont();
}

void CDlgTextInput::UpdatePreviewFont()
{
    // A new QFont is built each time, so nothing of the previous choice lingers. InsertText maps
    // the face name with the same function, which keeps the preview and the inserted text on one
    // face. The size is in pixels, not points.
    m_fontPreview = QFont(MapFontFace(m_strFontName));
    m_fontPreview.setPixelSize(m_nSize);
    m_fontPreview.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
    m_fontPreview.setItalic(m_bItalic);
    m_fontPreview.setUnderline(m_bUnderline);
    m_fontPreview.setStrikeOut(m_bStrikeOut);
    m_edText->setFont(m_fontPreview);
}
