/*
 * Edits the screen capture settings: a hot key, the shape of the area, the corner size and a
 * background colour. The constructor fills the controls from the record and the profile, and the
 * control handlers then keep the shape, colour and corner members current. The hot key is stored
 * as a virtual key with modifier flags but edited as a Qt key sequence, so two functions convert
 * between these forms. An event filter keeps plain Enter and Escape working as OK and Cancel while
 * the hot-key field has the focus. accept checks the numbers, writes m_record and calls the save
 * callback last.
 */
#include "view/dlg_capture.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/input_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::Dlu;

// Ctrl+Shift+A gives the virtual key of A with HOTKEYF_CONTROL and HOTKEYF_SHIFT. A key of 0 gives
// vk 0, and modifiers other than Shift, Ctrl and Alt are dropped.
void KeyCombinationToHotKey(int qtKey, Qt::KeyboardModifiers modifiers, int& vk, int& flags)
{
    vk = qtKey ? int(QtKeyToVirtualKey(qtKey, modifiers) & 0xFFFF) : 0;
    flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= HOTKEYF_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= HOTKEYF_CONTROL;
    if (modifiers & Qt::AltModifier)
        flags |= HOTKEYF_ALT;
}

// Reverses KeyCombinationToHotKey by search: candidate keys are run through QtKeyToVirtualKey
// until one yields vk. Function keys are tried first, then digits, letters and the list below, and
// the first match wins. A code that none of them yields gives an empty sequence, so a further key
// has to be added to the list to be shown.
QKeySequence HotKeyToSequence(int vk, int flags)
{
    if (vk <= 0)
        return {};
    // The Qt key whose virtual key this is (letters, digits, function keys and the rest).
    static const int candidates[] = {Qt::Key_Space, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                                     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                     Qt::Key_Down, Qt::Key_Pause, Qt::Key_Print, Qt::Key_ScrollLock,
                                     Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape};
    int key = 0;
    for (int k = Qt::Key_F1; k <= Qt::Key_F24 && !key; ++k)
        if (int(QtKeyToVirtualKey(k)) == vk)
            key = k;
    for (int k = Qt::Key_0; k <= Qt::Key_9 && !key; ++k)
        if (int(QtKeyToVirtualKey(k)) == vk)
            key = k;
    for (int k = Qt::Key_A; k <= Qt::Key_Z && !key; ++k)
        if (int(QtKeyToVirtualKey(k)) == vk)
            key = k;
    // There is no break here; the test of key is what keeps an earlier match from being replaced.
    for (int k : candidates)
        if (!key && int(QtKeyToVirtualKey(k)) == vk)
            key = k;
    if (!key)
        return {};
    Qt::KeyboardModifiers mods;
    if (flags & HOTKEYF_SHIFT)
        mods |= Qt::ShiftModifier;
    if (flags & HOTKEYF_CONTROL)
        mods |= Qt::ControlModifier;
    if (flags & HOTKEYF_ALT)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

CDlgCapture::CDlgCapture(CaptureRecord record, std::function<void()> saveSection, QWidget* parent)
    : QDialog(parent), m_record(record), m_save(std::move(saveSection))
{
    // The corner fields start from the profile itself (default 100 for both).
    m_nWidth = AppProfile().GetProfileInt("Capture", "Width", 100);
    m_nHeight = AppProfile().GetProfileInt("Capture", "Height", 100);
    setWindowTitle(QStringLiteral("갈무리 설정"));
    setFixedSize(Dlu(0, 0, 161, 170).size());
    m_tip.Create(this);

    auto* hotLabel = new QLabel(QStringLiteral("핫 키(&H):"), this);
    hotLabel->setGeometry(Dlu(16, 16, 54, 9));
    m_hotKey = new QKeySequenceEdit(this);
    m_hotKey->setGeometry(Dlu(78, 13, 60, 12));
    dlg::SetId(m_hotKey, 1026);
    hotLabel->setBuddy(m_hotKey);
    auto* l = new QLabel(QStringLiteral("취소 키는 Esc키로 고정되어 있습니다."), this);
    l->setGeometry(Dlu(16, 33, 130, 9)); // as wide as the Korean text needs
    auto* group = new QGroupBox(QStringLiteral(" 영역 설정 "), this);
    group->setGeometry(Dlu(7, 54, 147, 88));
    l = new QLabel(QStringLiteral("영역 종류(&T):"), this);
    l->setGeometry(Dlu(15, 73, 56, 10));
    m_listArea = new QComboBox(this);
    m_listArea->setGeometry(Dlu(78, 70, 60, 12));
    dlg::SetId(m_listArea, 1023);
    l->setBuddy(m_listArea);
    m_cornerLabels[0] = new QLabel(QStringLiteral("수평 곡율(&H):"), this);
    m_cornerLabels[0]->setGeometry(Dlu(15, 89, 56, 10));
    m_editWidth = new QLineEdit(this);
    m_editWidth->setGeometry(Dlu(78, 86, 36, 12));
    dlg::SetId(m_editWidth, 1024);
    m_cornerLabels[0]->setBuddy(m_editWidth);
    m_cornerLabels[1] = new QLabel(QStringLiteral("pixels"), this);
    m_cornerLabels[1]->setGeometry(Dlu(116, 88, 24, 11));
    m_cornerLabels[2] = new QLabel(QStringLiteral("수직 곡율(&V):"), this);
    m_cornerLabels[2]->setGeometry(Dlu(15, 104, 56, 10));
    m_editHeight = new QLineEdit(this);
    m_editHeight->setGeometry(Dlu(78, 102, 36, 12));
    dlg::SetId(m_editHeight, 1014);
    m_cornerLabels[2]->setBuddy(m_editHeight);
    m_cornerLabels[3] = new QLabel(QStringLiteral("pixels"), this);
    m_cornerLabels[3]->setGeometry(Dlu(116, 104, 24, 11));
    l = new QLabel(QStringLiteral("배경 색상(&C):"), this);
    l->setGeometry(Dlu(15, 120, 56, 10));
    m_listBack = new QComboBox(this);
    m_listBack->setGeometry(Dlu(78, 118, 60, 12));
    dlg::SetId(m_listBack, 1025);
    l->setBuddy(m_listBack);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setGeometry(Dlu(7, 149, 50, 14));
    ok->setDefault(true);
    dlg::SetId(ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setGeometry(Dlu(104, 149, 50, 14));
    dlg::SetId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgCapture::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgCapture::reject);

    // The order fixes the stored numbers: the area type is the index plus 1, so the rounded
    // rectangle at index 2 is type 3, which EnableCornerFields tests for.
    m_listArea->addItems({QStringLiteral("삼각형"), QStringLiteral("사각형"), QStringLiteral("둥근 사각형"),
                          QStringLiteral("타원형"), QStringLiteral("다각형"), QStringLiteral("임의 영역")});
    m_listBack->addItems({QStringLiteral("하얀색"), QStringLiteral("검정색"), QStringLiteral("전경색"),
                          QStringLiteral("배경색")});
    m_editWidth->setText(QString::number(m_nWidth));
    m_editHeight->setText(QString::number(m_nHeight));
    // A stored type outside 1 to 6 goes to the nearest valid one, 0 to 1 and 9 to 6, so the list
    // has a valid selection.
    m_nAreaType = std::clamp(record.areaType, 1, 6);
    m_listArea->setCurrentIndex(m_nAreaType - 1);
    m_nBackColor = std::clamp(record.backColor, 0, 3);
    m_listBack->setCurrentIndex(m_nBackColor);
    m_nHotKey = record.hotKey & 0xFFFF;
    m_nModifier = record.modifier & 0xFFFF;
    m_hotKey->setKeySequence(HotKeyToSequence(m_nHotKey, m_nModifier));
    // Called directly because the list's signal is connected further down, after the initial
    // selection.
    EnableCornerFields();

    connect(m_listArea, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_nAreaType = i + 1;
        EnableCornerFields();
    });
    connect(m_listBack, &QComboBox::currentIndexChanged, this, [this](int i) { m_nBackColor = i; });
    // One key with its modifiers, as a hot-key control holds; never Escape.
    m_lastHotKey = m_hotKey->keySequence();
    // Setting the sequence inside this handler emits the signal again, and the nested call stores
    // the corrected value; this is why both corrections return without touching m_lastHotKey.
    // Typing Ctrl+A and then Ctrl+B leaves Ctrl+A. Escape brings back the previous key.
    connect(m_hotKey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& seq) {
        if (!seq.isEmpty() && seq[0].key() == Qt::Key_Escape) {
            m_hotKey->setKeySequence(m_lastHotKey);
            return;
        }
        if (seq.count() > 1) {
            m_hotKey->setKeySequence(QKeySequence(seq[0]));
            return;
        }
        m_lastHotKey = seq;
    });
    // The key events may arrive at the line edit inside the control instead of the control itself,
    // so the filter is installed on both.
    m_hotKey->installEventFilter(this);
    for (QWidget* inner : m_hotKey->findChildren<QWidget*>())
        inner->installEventFilter(this);
    for (QLineEdit* e : {m_editWidth, m_editHeight})
        connect(e, &QLineEdit::textEdited, this, [this] {
            // Runs after each edit by the user. If a text does not parse, ReadFields shows its
            // message and leaves that member alone, so the lines below put the last good number
            // back. setText does not emit textEdited, so this does not repeat itself.
            ReadFields();
            m_editWidth->setText(QString::number(m_nWidth));
            m_editHeight->setText(QString::number(m_nHeight));
        });

    m_tip.AddTool(m_hotKey, IDS_TIP_CAPTURE_HOTKEY);
    m_tip.AddTool(m_listArea, IDS_TIP_CAPTURE_SHAPE);
    m_tip.AddTool(m_editWidth, IDS_TIP_CAPTURE_CORNER_WIDTH);
    m_tip.AddTool(m_editHeight, IDS_TIP_CAPTURE_CORNER_HEIGHT);
    m_tip.AddTool(m_listBack, IDS_TIP_CAPTURE_BACKGROUND);
}

bool CDlgCapture::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of KeyPress to ask whether the focused widget wants the key.
    // Both are caught, so that neither reaches the hot-key field for the keys handled here.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (key && watched->isWidgetType() && (watched == m_hotKey || m_hotKey->isAncestorOf(static_cast<QWidget*>(watched)))) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries KeypadModifier; without removing it that key would not count
        // as plain Enter.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        const bool escape = k->key() == Qt::Key_Escape;
        // Enter with a modifier is not taken here and goes on to the field, where it can serve as
        // a hot key.
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        if (escape || enter) {
            // Acts on the key press alone; acting on ShortcutOverride too would close the dialog
            // before the press itself arrives.
            if (event->type() == QEvent::KeyPress && mods == Qt::NoModifier) {
                if (escape)
                    reject();
                else
                    accept();
            }
            event->accept();
            return true; // Escape with modifiers: nothing, and no hot key
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The corner size belongs to the rounded rectangle alone. For other shapes the fields are greyed,
// but their numbers are still read and saved.
void CDlgCapture::EnableCornerFields()
{
    const bool rounded = m_nAreaType == 3;
    m_editWidth->setEnabled(rounded);
    m_editHeight->setEnabled(rounded);
    for (QLabel* l : m_cornerLabels)
        l->setEnabled(rounded);
}

// Stops at the first field that does not parse, after a message and with the focus set there. When
// the height fails, m_nWidth has already taken its new value.
bool CDlgCapture::ReadFields()
{
    int v = 0;
    if (!dlg::ParseInt(m_editWidth->text(), v)) {
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
        m_editWidth->setFocus();
        return false;
    }
    m_nWidth = v;
    if (!dlg::ParseInt(m_editHeight->text(), v)) {
        AfxMessageBox(LoadQString(IDS_PARSE_INT).toStdString(), MB_OK | MB_ICONWARNING);
        m_editHeight->setFocus();
        return false;
    }
    m_nHeight = v;
    return true;
}

void CDlgCapture::accept()
{
    // Checked before m_record is touched, so a refused entry leaves the record as it was and the
    // dialog open.
    if (!ReadFields())
        return;
    const QKeySequence seq = m_hotKey->keySequence();
    int vk = 0, flags = 0;
    // The first key combination alone is used. An empty field, or Escape, leaves both values at 0,
    // which HotKeyToSequence shows as an empty field next time.
    if (!seq.isEmpty() && seq[0].key() != Qt::Key_Escape)
        KeyCombinationToHotKey(seq[0].key(), seq[0].keyboardModifiers(), vk, flags);
    m_nHotKey = vk & 0xFFFF;
    m_nModifier = flags & 0xFFFF;
    m_record.hotKey = m_nHotKey;
    m_record.modifier = m_nModifier;
    m_record.areaType = m_nAreaType;
    m_record.width = m_nWidth;
    m_record.height = m_nHeight;
    m_record.backColor = m_nBackColor;
    // Comes after the record is complete, since the callback takes no arguments and has to find
    // the new values in place. An empty callback is allowed.
    if (m_save)
        m_save();
    QDialog::accept();
}
