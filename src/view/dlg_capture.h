// The Capture Settings dialog: the capture hot key, the shape of the area to
// capture, the corner size of the rounded rectangle and the background of a
// captured image. OK writes them into the settings record's "Capture"
// values and saves the whole section at once.
#pragma once

#include <functional>

#include <QDialog>

#include "controls/tip_ctrl.h"
#include "platform/wintypes.h"

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;

// The "Capture" values of the settings record the dialog writes.
struct CaptureRecord {
    int& hotKey;    // virtual key
    int& modifier;  // HOTKEYF_* flags
    int& areaType;  // 1 triangle .. 6 free-form
    int& width;     // corner width
    int& height;    // corner height
    int& backColor; // 0 white, 1 black, 2 foreground, 3 background
};

// Hot-key modifier flags.
constexpr int HOTKEYF_SHIFT = 0x01;
constexpr int HOTKEYF_CONTROL = 0x02;
constexpr int HOTKEYF_ALT = 0x04;

// A key combination as (virtual key, HOTKEYF flags) and back; 0 for none.
void KeyCombinationToHotKey(int qtKey, Qt::KeyboardModifiers modifiers, int& vk, int& flags);
QKeySequence HotKeyToSequence(int vk, int flags);

class CDlgCapture : public QDialog {
    Q_OBJECT
public:
    // saveSection writes the record's whole "Capture" section to the profile.
    CDlgCapture(CaptureRecord record, std::function<void()> saveSection, QWidget* parent = nullptr);

    void accept() override;

protected:
    // Return and Escape in the hot-key field close the dialog as anywhere in
    // it; Escape is the fixed cancel key and never becomes the hot key.
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_nAreaType = 3;
    int m_nWidth = 100;
    int m_nHeight = 100;
    int m_nBackColor = 1;
    int m_nHotKey = 0;
    int m_nModifier = 0;

private:
    void EnableCornerFields();
    bool ReadFields();

    CaptureRecord m_record;
    std::function<void()> m_save;
    CTipCtrl m_tip;
    QKeySequenceEdit* m_hotKey = nullptr;
    QKeySequence m_lastHotKey; // the field's last acceptable combination
    QComboBox* m_listArea = nullptr;
    QComboBox* m_listBack = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QLabel* m_cornerLabels[4] = {};
};
