// The four small dialogs that ask the selection commands for their one
// number: border width, contract and expand radius, feather radius.
#pragma once

#include <functional>

#include <QDialog>

class QLineEdit;
class QLabel;

class CDlgSelectionValue : public QDialog {
    Q_OBJECT
public:
    // The field takes digits only; OK refuses a value outside min..max with
    // a message and keeps the dialog open.
    CDlgSelectionValue(const QString& caption, const QString& label, int fieldId, double defaultValue, double min,
                       double max, QWidget* parent = nullptr);

    double Value() const { return m_dValue; }
    QLineEdit* Field() const { return m_pEdit; }
    // Checks and takes the field's value (what OK does); false when refused.
    bool TakeValue();
    void accept() override;

private:
    QLineEdit* m_pEdit;
    double m_dValue;
    double m_dMin, m_dMax;
};

class CDlgBorder : public CDlgSelectionValue {
    Q_OBJECT
public:
    explicit CDlgBorder(QWidget* parent = nullptr);
    int GetValue() const { return static_cast<int>(Value()); }
};

class CDlgContract : public CDlgSelectionValue {
    Q_OBJECT
public:
    explicit CDlgContract(QWidget* parent = nullptr);
    int GetValue() const { return static_cast<int>(Value()); }
};

class CDlgExpand : public CDlgSelectionValue {
    Q_OBJECT
public:
    explicit CDlgExpand(QWidget* parent = nullptr);
    int GetValue() const { return static_cast<int>(Value()); }
};

class CDlgFeather : public CDlgSelectionValue {
    Q_OBJECT
public:
    explicit CDlgFeather(QWidget* parent = nullptr);
    double GetValue() const { return Value(); }
};

// Tests answer the dialogs themselves: runner gets the dialog and returns
// whether it was confirmed (null: the dialog runs modally).
void SetSelectionDialogRunner(std::function<bool(CDlgSelectionValue&)> runner);
