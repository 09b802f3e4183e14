// The gradient editor: the gradients of one gradient file as a list, the
// current gradient as a strip over a checkerboard, and below it a bar of
// handles (boundaries and midpoints) that the mouse drags, splits and
// merges. The gradient tool's option panel opens it with its file, its list
// index and its current gradient, and takes them back after OK.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "models/gradient_edit_model.h"
#include "platform/wintypes.h"

class CGradientWnd;
class CKeyArea;
class CNumEdit;
class CTipCtrl;

class CDlgGradientEditor : public QDialog {
public:
    explicit CDlgGradientEditor(QWidget* parent = nullptr);
    ~CDlgGradientEditor() override;
    int DoModal() { return exec(); }

    // Set before DoModal; after OK m_nIndex and m_pGradient are the editor's
    // (the gradient may be one of the list's). The editor never frees a
    // gradient: every pointer handed in or out stays valid.
    QString m_strPath;
    int m_nIndex = 0;
    std::shared_ptr<Gradient> m_pGradient;

    // Builds the list and the current gradient from the members above; runs
    // once, when the dialog is first shown.
    void OnInitDialog();

    // Commands (the buttons).
    void OnGradientSelected(int row);
    void OnLoad();
    void OnSave();
    void OnNew();
    void OnRename();
    void OnCopy();
    void OnDelete();

    const GradientEditModel& Model() const { return m_model; }
    CGradientWnd* GradientWnd() const { return m_pGradientWnd; }
    CNumEdit* OpacityEdit() const { return m_editOpacity; }
    // The strip and the handle bar as painted (450 x 40 and 460 x 20).
    const QImage& Strip() const;
    QImage HandleBar() const;

    // Which file to load or save (empty: cancelled); a file dialog by default.
    std::function<QString(bool save)> m_chooseFile;
    // Asks for a new name; false when cancelled. The rename dialog by default.
    std::function<bool(QString& name)> m_askName;

    // Strip and handle-bar places in the client area.
    static constexpr QRect kStripRect{12, 230, 450, 39};
    static constexpr QPoint kBarOrigin{7, 272};

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(unsigned changes, bool afterSplit = false);
    void RebuildList();
    void RenderPreview();
    void UpdateOpacityField(bool afterSplit = false);
    void OnOpacityTyped(const QString& text);

    GradientEditModel m_model;
    bool m_bInitialised = false;
    CGradientWnd* m_pGradientWnd = nullptr;
    CNumEdit* m_editOpacity = nullptr;
    CKeyArea* m_pHandleKeys = nullptr;
    CTipCtrl* m_tip = nullptr;
    QImage m_bmpPreview;
};

// Asks for a gradient's new name.
class CDlgGradientName : public QDialog {
public:
    explicit CDlgGradientName(QWidget* parent = nullptr);
    int DoModal();
    QString m_strName;
};

// Runs the editor modally on a file, its list index and a gradient; after OK
// the three are the editor's and the result is true. What the gradient
// tool's panel opens on a click on its preview.
bool EditGradient(QString& path, int& index, std::shared_ptr<Gradient>& gradient);

// A thumbnail of the list: the gradient over a checkerboard with a black frame.
QImage GradientThumbnail(const Gradient& gradient);
