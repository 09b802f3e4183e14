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
#include <string>
#include <string_view>
#include <vector>

#include "controls/tip_ctrl.h"
#include "platform/wintypes.h"
#include "tools/tool_options.h"

class CDropButton;
class CNumEdit;
class CPopupSlider;
class CSkinButton;
class Profile;

// The panel texts of a value: "%4d %" for per cent values.
QString FormatPercent(int value);

// The sixteen blend-mode names in mode order.
QStringList BlendModeNames();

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
    CSkinButton* Icon() const { return m_pIcon; }
    CTipCtrl& Tips() { return m_tip; }
    // Writes the values to the profile now (the destructor does it too).
    void SaveValues();
    // Gives the panel icon another picture (normal and down).
    void SetIconBitmap(UINT bitmapId);

    QSize sizeHint() const override { return QSize(800, m_nHeight); }

signals:
    // A stored value changed (typing, slider, list or check box).
    void valueChanged(const QString& key);

protected:
    struct Row {
        std::string key;
        CNumEdit* edit = nullptr;
        CDropButton* drop = nullptr;
        CPopupSlider* slider = nullptr;
        int reportMin = 1;    // the slider report holds the value to these
        int reportMax = 100;
        QString unit = QStringLiteral(" %"); // appended to "%4d"
        bool rewriteOnFocusOut = true;
    };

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
    // A value row around the frame's left edge F, the label from L; label id
    // 0 leaves the label out. ranged: the edit accepts 1..100.
    Row& AddValueRow(std::string_view key, UINT labelId, const QString& label, int L, int F, int B, bool tabStop,
                     UINT editId, UINT dropId, UINT sliderId, bool ranged, int sliderMin, int sliderMax);
    // A value row laid out by explicit rectangles (the panels that differ).
    Row& AddValueRowAt(std::string_view key, const QRect& frame, const QRect& edit, const QRect& drop, UINT editId,
                       UINT dropId, UINT sliderId, int sliderMin, int sliderMax);
    void SetSeparators(std::vector<int> xs) { m_separators = std::move(xs); }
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
};
