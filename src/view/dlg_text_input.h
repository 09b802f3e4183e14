// The text input dialog of the text tool: font, size, four style toggles,
// anti-aliasing and the text itself, with the text box showing the chosen
// font. Every use starts from the same values; nothing is remembered.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

#include "platform/message_sink.h"
#include "platform/wintypes.h"

class CFontCombo;
class CSkinButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

#include <functional>

class CDlgTextInput;
// Runs the dialog for the text tool; tests replace it (IDOK or IDCANCEL).
using TextDialogRunner = std::function<int(CDlgTextInput& dialog)>;
void SetTextDialogRunner(TextDialogRunner runner);
int RunTextDialog(CDlgTextInput& dialog);

class CDlgTextInput : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTextInput(QWidget* parent = nullptr);
    ~CDlgTextInput() override;

    int DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

    void OnSelChangeFont();
    void OnChangeText();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnStrikeOut();
    void OnAntialias();
    void OnSelChangeSize();
    void UpdatePreviewFont();

    QFont m_fontDialog;
    QFont m_fontPreview;
    CFontCombo* m_cbFont = nullptr;
    QComboBox* m_cbSize = nullptr;
    QString m_strFontName;
    CSkinButton* m_btnBold = nullptr;
    CSkinButton* m_btnItalic = nullptr;
    CSkinButton* m_btnUnderline = nullptr;
    CSkinButton* m_btnStrikeOut = nullptr;
    QCheckBox* m_btnAntialias = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_stStyle = nullptr;
    QLabel* m_stSize = nullptr;
    QLabel* m_stPrompt = nullptr;
    QPlainTextEdit* m_edText = nullptr;
    int m_nSize = 12;
    BOOL m_bBold = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bStrikeOut = FALSE;
    BOOL m_bAntialias = TRUE;
    // Lines separated by carriage return and line feed.
    QString m_strText;

private:
    void OnInitDialog();
};
