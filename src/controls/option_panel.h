// The frame every tool option panel follows: an 800 x 23 row of controls at
// fixed places with one panel font, a tool icon, tool tips, value rows
// (label, sunken frame, numeric edit, drop button, pop-up slider), lists and
// check boxes bound to integer values, and the values kept in a profile
// section (read at construction, written at destruction).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/num_edit.h"
#include "controls/tip_ctrl.h"
#include "platform/wintypes.h"
#include "tools/tool_options.h"

class CDropButton;
class CWindowKeysFirst;
class CPopupSlider;
class CSkinButton;
class Profile;

// The panel texts of a value: "%4d %" for per cent values.
QString FormatPercent(int value);

// The sixteen blend-mode names in mode order.
QStringList BlendModeNames();

// The controls of a value row. The frame's three rows carry the same ids in
// every panel.
struct ValueRowControls {
    UINT label = 0; // 0: no label
    UINT edit = 0;
    UINT drop = 0;  // 0: a bare edit, without frame, drop button or slider
    UINT slider = 0;
};
inline constexpr ValueRowControls kOpacityRow{1119, 1463, 1469, 2021};
inline constexpr ValueRowControls kSpacingRow{1479, 1461, 1470, 2022};
inline constexpr ValueRowControls kThirdRow{1480, 1462, 1471, 2023};

// One value row of a panel. The edit's range, the slider's and the numbers
// in the edit's tip are those of the option table's row of `key` in the
// panel's section; a row says only where the design differs from them.
struct ValueRowDecl {
    const char* key = nullptr;
    ValueRowControls controls = {};
    UINT labelText = 0; // string id of the label
    // Around the frame's left edge F: label from L to F - 4, frame F..F + 56,
    // edit F + 1..F + 42, drop button F + 41..F + 55 down to B.
    int labelLeft = 0;
    int frameLeft = 0;
    int dropBottom = 19;
    QRect editRect = {}; // a bare edit placed by its own rectangle instead
    bool tabStop = false;
    // The edit holds typed numbers to the range; false: it takes any number.
    bool ranged = true;
    // Where the slider starts, and what its report raises a value to, when
    // that is not the table's minimum.
    std::optional<int> sliderMin = std::nullopt;
    std::optional<int> reportMin = std::nullopt;
    bool rightAligned = false;
    int editUnit = NUMEDIT_UNIT_PERCENT; // how the edit checks typed text
    const char* suffix = " %";          // shown after the value's "%4d"
    const char* firstFormat = nullptr;  // the first text, where it differs from the rewritten one
    bool rewriteOnFocusOut = true;
    QString labelTip = {};
    QString editTip = {}; // %1 and %2: the range's minimum and maximum
};

class COptionPanel : public QWidget {
    Q_OBJECT
public:
    // The panel's values are the option table's rows of its section (its
    // defaults and ranges); section null: a panel without values.
    explicit COptionPanel(const char* section, QWidget* parent = nullptr);
    ~COptionPanel() override;

    const char* Section() const { return m_pszSection; }
    // The table rows the panel holds, in table order.
    const std::vector<ToolOptionId>& Options() const { return m_options; }
    // The value of one of the panel's rows held to its range, as the tools read it.
    int GetClampedValue(ToolOptionId option) const;
    // Keys the panel looked up that are none of its values (a fault in the panel).
    const std::vector<std::string>& UnknownKeys() const { return m_unknownKeys; }
    // The value as it stands (typed values included, unchecked).
    int GetValue(std::string_view key) const;
    // The value held to its range: what a tool should use.
    int GetClampedValue(std::string_view key) const;
    // Sets a value and shows it in its control.
    void SetValue(std::string_view key, int value);
    // The number at the start of a value edit's text, as tools read edits.
    int GetDlgItemInt(UINT id) const;
    // A control by its identifier (the last one made with that id).
    QWidget* Item(UINT id) const;
    CTipCtrl& Tips() { return m_tip; }
    // Writes the values to the profile now (the destructor does it too).
    void SaveValues();
    // Gives the panel icon another picture (normal and down).
    void SetIconBitmap(UINT bitmapId);

    QSize sizeHint() const override { return QSize(800, m_nHeight); }

signals:
    // A stored value changed (typing, slider, list or check box).
    void valueChanged(const QString& key);

public:
    struct Row {
        std::string key;
        CNumEdit* edit = nullptr;
        CDropButton* drop = nullptr;
        CPopupSlider* slider = nullptr;
        int reportMin = 0; // the slider report holds the value to these
        int reportMax = 0;
        QString unit = QStringLiteral(" %"); // appended to "%4d"
        bool rewriteOnFocusOut = true;
    };
    // The value rows in the order they were built.
    const std::deque<Row>& Rows() const { return m_rows; }

protected:
    QFont PanelFont(int pixelHeight = 12) const;
    // The icon at (0, 1), 23 x 22; radio style as the painting panels make it.
    CSkinButton* CreateIcon(UINT bitmapId, bool radio = true);
    QLabel* AddLabel(UINT id, const QRect& r, const QString& text, Qt::Alignment align = Qt::AlignRight);
    QLabel* AddSunkenFrame(const QRect& r);
    CNumEdit* AddEdit(UINT id, const QRect& r, bool tabStop = false);
    // A drop-down list bound to a value (the value is the selected index).
    QComboBox* AddList(UINT id, const QRect& r, const QStringList& items, std::string_view key, int itemHeight = 16);
    // A check box bound to a 0/1 value, toggled by the panel on every click.
    QCheckBox* AddCheck(UINT id, const QRect& r, const QString& text, std::string_view key);
    // Builds a value row with its tips and shows its value.
    Row& AddValueRow(const ValueRowDecl& decl);
    void SetSeparators(std::vector<int> xs) { m_separators = std::move(xs); }
    // The panel's fields keep the main window's shortcut keys (Delete,
    // Ctrl+Z...) for themselves; by default the window takes them first.
    void KeepShortcutKeys();
    void SetPanelHeight(int h);
    Row* FindRow(std::string_view key);

    // Handlers of the frame; panels change what differs.
    virtual void OnEditChanged(Row& row);
    virtual void OnEditFocusOut(Row& row);
    virtual void OnSliderReport(Row& row);
    // Whether a press on the row's drop button may open its slider.
    virtual bool CanOpenSlider(const Row& row) const;
    virtual void OnValueChanged(std::string_view /*key*/) {}
    void OpenSlider(Row& row);
    void RewriteEdit(Row& row);
    // Stores a value without touching the controls.
    void StoreValue(std::string_view key, int value);
    const ToolOptionDef* ValueOf(std::string_view key) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    void Register(UINT id, QWidget* w);

    CTipCtrl m_tip;
    CSkinButton* m_pIcon = nullptr;
    std::deque<Row> m_rows;

private:

    const char* m_pszSection;
    Profile* m_pProfile;
    // The index of a value, -1 (and noted as unknown) for a key not among them.
    int Slot(std::string_view key) const;

    std::vector<ToolOptionId> m_options;
    std::vector<int> m_values;
    mutable std::vector<std::string> m_unknownKeys;
    std::map<UINT, QWidget*> m_items;
    std::map<std::string, QComboBox*, std::less<>> m_lists;
    std::map<std::string, QCheckBox*, std::less<>> m_checks;
    std::vector<int> m_separators{24};
    int m_nHeight = 23;
    CWindowKeysFirst* m_pWindowKeys = nullptr; // null: the fields keep the window's keys
};

