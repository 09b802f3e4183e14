// The New Image dialog: size, background and pixel depth of a blank image,
// starting from the "Image" values of the settings record and writing the
// answers back there on OK.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The "Image" values of the settings record the dialog reads and writes.
struct NewImageRecord {
    int& width;
    int& height;
    int& kind;  // a colour-mode code (see NewImageKindToType)
    int& color; // 0 white, 1 black, 2 background colour
};

// "Kind" holds a colour-mode code, as Copy writes it too: 0 black and white,
// 3 greyscale (what the 8-bit type makes), anything else true colour.
int NewImageKindToType(int kind);
int NewImageTypeToKind(int type);

class CDlgNewImage : public QDialog {
    Q_OBJECT
public:
    // The four answers go to width, height, background and type (0 1-bit,
    // 1 8-bit, 2 24-bit) after OK only.
    CDlgNewImage(int* width, int* height, int* background, int* type, NewImageRecord record,
                 QWidget* parent = nullptr);

    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
    int m_nBackground = 0;
    int m_nType = 2;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One step of a spin button (delta +1 or -1), kept to 4..5000.
    void Step(QLineEdit* edit, unsigned accepted, int delta);
    // Reads and checks both fields, then writes both back from the accepted
    // numbers; false (after the message) when one did not validate.
    bool Exchange(QLineEdit* focusOnFailure = nullptr);
    bool ReadField(QLineEdit* edit, unsigned& value);

    int* m_pWidth;
    int* m_pHeight;
    int* m_pBackground;
    int* m_pType;
    NewImageRecord m_record;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QComboBox* m_listUnit = nullptr;
    QComboBox* m_listBackground = nullptr;
    QComboBox* m_listType = nullptr;
};
