// The preferences sheet: four pages over the "General" and "Preference"
// values of the settings record (undo depth and units, the image browser's
// thumbnail boxes, guide and grid colours). Thumbnail and guide changes show
// at once while the sheet is open; the record changes only on OK.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QRect>
#include <QWidget>

#include <functional>

#include "platform/wintypes.h"

class CBitmapSlider;
class CColorCombo;
class CImageSlider;
class CPaintApp;
class QComboBox;
class QLineEdit;
class QTabWidget;

// A sunken black frame filled with one colour; a click runs onClick.
class CColorSwatchFrame : public QFrame {
public:
    explicit CColorSwatchFrame(QWidget* parent = nullptr);
    void SetColor(COLORREF color);
    COLORREF Color() const { return m_color; }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    COLORREF m_color = 0;
};

class CDlgGeneral : public QWidget {
public:
    CDlgGeneral(int history, int unit, int textUnit, QWidget* parent = nullptr);
    // Reads the history edit; false (after the message) when it is not a
    // whole number of 0 or more.
    bool Exchange();

    int m_nHistory;
    int m_nUnit;
    int m_nTextUnit;
    QLineEdit* m_editHistory = nullptr;
    QComboBox* m_listUnit = nullptr;
    QComboBox* m_listTextUnit = nullptr;
};

class CDlgBrowser : public QWidget {
public:
    CDlgBrowser(COLORREF thumbColor, int width, int height, QWidget* parent = nullptr);

    // The sample box: width x height centred at (90, 100).
    QRect SampleRect() const;
    // Reads a typed size as the page does: leading blanks skipped, reading
    // stops at the first non-digit, then clamped to 50..150.
    static int ParseSize(const QString& text);

    COLORREF m_crThumb;
    int m_nWidth;
    int m_nHeight;
    CImageSlider* m_sliderWidth = nullptr;
    CBitmapSlider* m_sliderHeight = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    CColorSwatchFrame* m_swatch = nullptr;

    // Live effects on the image browser's thumbnail grid.
    std::function<void(int width, int height)> onCellSize;
    std::function<void(COLORREF)> onHighlight;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnWidthScrolled(int pos);
    void OnHeightScrolled(int pos);
    void OnEditChanged(bool width);
    bool m_bSyncing = false;
};

class CDlgPlugIn : public QWidget {
public:
    explicit CDlgPlugIn(QWidget* parent = nullptr);
};

class CDlgGuide : public QWidget {
public:
    CDlgGuide(COLORREF guide, int guideNo, COLORREF grid, int gridNo, QWidget* parent = nullptr);
    // The two combos' selected colours into the guide and grid colours.
    void Exchange();

    COLORREF m_crGuide;
    COLORREF m_crGrid;
    int m_nGuideNo;
    int m_nGridNo;
    CColorCombo* m_comboGuide = nullptr;
    CColorCombo* m_comboGrid = nullptr;
    QComboBox* m_listGuideStyle = nullptr;
    QComboBox* m_listGridStyle = nullptr;
    QLineEdit* m_editSpacing = nullptr;
    CColorSwatchFrame* m_sampleGuide = nullptr;
    CColorSwatchFrame* m_sampleGrid = nullptr;

    // Recolours the active window's rulers at once (guide sample only).
    std::function<void(COLORREF)> onGuideColorLive;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnComboChosen(bool guide, int index);
    void OnSampleClicked(bool guide);
};

class CDlgPreference : public QDialog {
public:
    CDlgPreference(CDlgGeneral* general, CDlgBrowser* browser, CDlgPlugIn* plugIn, CDlgGuide* guide,
                   QWidget* parent = nullptr);
    void SetActivePage(int page);
    int ActivePage() const;
    void accept() override;

    CDlgGeneral* m_pGeneral;
    CDlgBrowser* m_pBrowser;
    CDlgPlugIn* m_pPlugIn;
    CDlgGuide* m_pGuide;
    QTabWidget* m_pTabs = nullptr;

    // The one colour picker the pages use; true and the colour after OK.
    static std::function<bool(QWidget* parent, COLORREF& color)> s_pickColor;
    // Runs the sheet modally (tests drive it instead); returns the dialog code.
    static std::function<int(CDlgPreference&)> s_run;
};

// The application's preferences command: runs the sheet on page and, on OK,
// applies and stores its values.
void RunPreferences(CPaintApp& app, int page);
