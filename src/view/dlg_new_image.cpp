/*
 * Asks for the size, background and type of a blank image and hands the answers back on OK. The
 * constructor brings the record's values into range, keeps them in members and fills the controls
 * from those. Typing, arrow buttons and the Up and Down keys all end in Exchange, which moves
 * checked numbers from the fields into m_nWidth and m_nHeight and rewrites the fields. accept
 * checks once more, then writes through the caller's pointers and the record's references, so all
 * of these must outlive the dialog; Cancel leaves them untouched.
 */
#include "view/dlg_new_image.h"

#include <algorithm>
#include <functional>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::Dlu;

// Codes without a type of their own fall into type 2, so going from kind to type and back is not
// exact: kind 7 becomes type 2, which NewImageTypeToKind stores as 4.
int NewImageKindToType(int kind)
{
    if (kind == 0)
        return 0;
    if (kind == 3)
        return 1;
    return 2;
}

// Each type survives the trip through the settings: 0, 1 and 2 are stored as 0, 3 and 4, and
// NewImageKindToType turns these back into 0, 1 and 2.
int NewImageTypeToKind(int type)
{
    switch (type) {
    case 0: return 0;
    case 1: return 3;
    default: return 4;
    }
}

namespace {
// Typed and stored sides may be 1 to 5000, while stepping stays within 4 to 5000, so 1, 2 and 3
// can be typed but not reached with the arrows.
constexpr unsigned kMinSide = 1;
constexpr unsigned kMaxSide = 5000;
// The spin buttons' own range.
constexpr int kSpinMin = 4;
constexpr int kSpinMax = 5000;

// An up-down pair attached to the right end of its field, which gives up
// the room it takes; Up and Down in the field step as the arrows do.
QWidget* AttachSpin(QLineEdit* buddy, int width, int id, const std::function<void(int)>& step)
{
    // A sibling of the field, owned by the same parent, so it can sit beside the field instead of
    // covering its text.
    auto* spin = new QWidget(buddy->parentWidget());
    dlg::SetId(spin, id);
    auto* column = new QVBoxLayout(spin);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(arrow);
        // Holding an arrow down sends repeated clicks, each one a full step with its own check.
        button->setAutoRepeat(true);
        // Without this a click on an arrow would take the keyboard focus out of the field.
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the size hints lets the layout squeeze both buttons into the height of one
        // field, 19 pixels here.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        button->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        // The lambda keeps its own copy of step, because the reference passed in need not live
        // longer than this call.
        QObject::connect(button, &QToolButton::clicked, spin, [step, delta = delta] { step(delta); });
        column->addWidget(button);
    }
    const QRect field = buddy->geometry();
    // QRect::right() is the last pixel inside, hence the + 1 below. The width field covers 82 to
    // 148; with a 10 pixel spin it shrinks to 82 to 138 and the spin takes 139 to 148. The old
    // geometry is kept in field, so the order of the two calls does not matter.
    buddy->setGeometry(field.adjusted(0, 0, -width, 0));
    spin->setGeometry(field.right() + 1 - width, field.top(), width, field.height());
    return spin;
}
} // namespace

CDlgNewImage::CDlgNewImage(int* width, int* height, int* background, int* type, NewImageRecord record,
                           QWidget* parent)
    : QDialog(parent), m_pWidth(width), m_pHeight(height), m_pBackground(background), m_pType(type),
      m_record(record)
{
    // Stored settings are outside input: keep them to what the fields accept.
    m_nWidth = unsigned(std::clamp(record.width, int(kMinSide), int(kMaxSide)));
    m_nHeight = unsigned(std::clamp(record.height, int(kMinSide), int(kMaxSide)));
    m_nBackground = std::clamp(record.color, 0, 2);
    // The kind needs no clamp: the conversion gives 0, 1 or 2 for any number, which is a valid
    // index of the type list.
    m_nType = NewImageKindToType(record.kind);

    setWindowTitle(QStringLiteral("새로운 이미지"));
    setFixedSize(Dlu(0, 0, 170, 178).size());

    auto* group1 = new QGroupBox(QStringLiteral(" 이미지 크기 "), this);
    group1->setGeometry(Dlu(5, 5, 159, 59));
    dlg::SetId(group1, 20001);
    auto* label = new QLabel(QStringLiteral("너비(&W):"), this);
    label->setGeometry(Dlu(10, 26, 38, 8));
    m_editWidth = new QLineEdit(this);
    m_editWidth->setGeometry(Dlu(55, 23, 45, 12));
    dlg::SetId(m_editWidth, 20011);
    label->setBuddy(m_editWidth);
    label = new QLabel(QStringLiteral("높이(&H):"), this);
    label->setGeometry(Dlu(10, 42, 38, 8));
    m_editHeight = new QLineEdit(this);
    m_editHeight->setGeometry(Dlu(55, 39, 45, 12));
    dlg::SetId(m_editHeight, 20012);
    label->setBuddy(m_editHeight);
    m_listUnit = new QComboBox(this);
    m_listUnit->setGeometry(Dlu(106, 31, 54, 12));
    m_listUnit->addItems({QStringLiteral("픽셀"), QStringLiteral("인치"), QStringLiteral("센치미터")});
    dlg::SetId(m_listUnit, 20014);

    auto* group2 = new QGroupBox(QStringLiteral(" 이미지 특성 "), this);
    group2->setGeometry(Dlu(5, 72, 159, 77));
    dlg::SetId(group2, 20002);
    label = new QLabel(QStringLiteral("배경 색상(&B):"), this);
    label->setGeometry(Dlu(10, 89, 53, 8));
    m_listBackground = new QComboBox(this);
    m_listBackground->setGeometry(Dlu(85, 88, 75, 12));
    // The order of the items is the meaning of the number: the index goes unchanged into
    // m_nBackground and the record's color.
    m_listBackground->addItems({QStringLiteral("하얀색"), QStringLiteral("검정색"), QStringLiteral("배경 색상")});
    dlg::SetId(m_listBackground, 20016);
    label->setBuddy(m_listBackground);
    label = new QLabel(QStringLiteral("이미지 종류(&T):"), this);
    label->setGeometry(Dlu(10, 107, 55, 8)); // the whole text, up to the list
    m_listType = new QComboBox(this);
    m_listType->setGeometry(Dlu(65, 105, 95, 12));
    // The index is the type number that NewImageTypeToKind converts, so the items cannot be
    // reordered on their own.
    m_listType->addItems({QStringLiteral("비트맵 (1 비트)"), QStringLiteral("256 컬러 (8 비트)"),
                          QStringLiteral("RGB 컬러 (24 비트)")});
    dlg::SetId(m_listType, 20017);
    label->setBuddy(m_listType);
    label = new QLabel(QStringLiteral("필요한 메모리 양:"), this);
    label->setGeometry(Dlu(10, 132, 62, 8));
    label = new QLabel(this);
    label->setGeometry(Dlu(75, 131, 62, 8));
    dlg::SetId(label, 20009);

    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setGeometry(Dlu(5, 160, 50, 14));
    ok->setDefault(true);
    dlg::SetId(ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setGeometry(Dlu(114, 160, 50, 14));
    dlg::SetId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgNewImage::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgNewImage::reject);

    // The controls are filled before the lists are connected, so setting the first values runs no
    // handler.
    m_editWidth->setText(QString::number(m_nWidth));
    m_editHeight->setText(QString::number(m_nHeight));
    m_listUnit->setCurrentIndex(0);
    m_listBackground->setCurrentIndex(m_nBackground);
    m_listType->setCurrentIndex(m_nType);

    // textEdited fires for the user's edits only, so the write-back below
    // does not run the handler again.
    connect(m_editWidth, &QLineEdit::textEdited, this, [this] { Exchange(m_editWidth); });
    connect(m_editHeight, &QLineEdit::textEdited, this, [this] { Exchange(m_editHeight); });
    // AttachSpin reads and narrows the field's geometry, so it has to come after setGeometry. The
    // lambda holds this, not the number, so each step sees the value m_nWidth has at that moment.
    AttachSpin(m_editWidth, Dlu(0, 0, 7, 8).width(), 20018, [this](int d) { Step(m_editWidth, m_nWidth, d); });
    AttachSpin(m_editHeight, Dlu(0, 0, 9, 8).width(), 20019, [this](int d) { Step(m_editHeight, m_nHeight, d); });
    m_editWidth->installEventFilter(this);
    m_editHeight->installEventFilter(this);
    connect(m_listBackground, &QComboBox::currentIndexChanged, this, [this](int i) { m_nBackground = i; });
    connect(m_listType, &QComboBox::currentIndexChanged, this, [this](int i) { m_nType = i; });
}

// Adds delta, clamps the sum and checks it like typed text. A field showing 1 goes to 4 with
// either arrow, since both 2 and 0 are below the spin range; 5000 stays put on Up.
void CDlgNewImage::Step(QLineEdit* edit, unsigned accepted, int delta)
{
    // from the typed number, or the last accepted one when the text is no number
    unsigned typed = 0;
    // The sum is made in long long: the typed number can be as large as 4294967295, and 0 - 1 must
    // become -1 for the clamp, not wrap around.
    const long long from = dlg::ParseUInt(edit->text(), typed) ? typed : accepted;
    edit->setText(QString::number(std::clamp<long long>(from + delta, kSpinMin, kSpinMax)));
    // setText does not emit textEdited, so the new number has to be taken over by hand.
    Exchange(edit);
}

bool CDlgNewImage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the field does. Returning true ends its handling here; other
    // keys and other widgets go on to the base class.
    if ((watched == m_editWidth || watched == m_editHeight) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            auto* edit = static_cast<QLineEdit*>(watched);
            Step(edit, edit == m_editWidth ? m_nWidth : m_nHeight, key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Stores into value only when the text is a number from 1 to 5000. Otherwise it shows one message,
// puts the focus back into the field and leaves value as it was, which is what lets Exchange
// restore the last good number.
bool CDlgNewImage::ReadField(QLineEdit* edit, unsigned& value)
{
    unsigned v = 0;
    if (!dlg::ParseUInt(edit->text(), v)) {
        AfxMessageBox(LoadQString(IDS_PARSE_UINT).toStdString(), MB_OK | MB_ICONWARNING);
        edit->setFocus();
        return false;
    }
    if (v < kMinSide || v > kMaxSide) {
        AfxMessageBox(dlg::RangeMessage(kMinSide, kMaxSide), MB_OK | MB_ICONWARNING);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

bool CDlgNewImage::Exchange(QLineEdit* /*focusOnFailure*/)
{
    // The && stops at the first bad field, so one edit gives at most one message. With 5000
    // accepted, typing another 1 makes 50001: the range message appears and the field returns to
    // 5000.
    const bool ok = ReadField(m_editWidth, m_nWidth) && ReadField(m_editHeight, m_nHeight);
    // A refused keystroke comes back out: the fields show the accepted numbers.
    const auto writeBack = [](QLineEdit* e, unsigned v) {
        // Setting the text moves the cursor to the end, so a field that already matches is left
        // alone. Text such as "064" passes the check but is rewritten as "64".
        const QString text = QString::number(v);
        if (e->text() != text)
            e->setText(text);
    };
    writeBack(m_editWidth, m_nWidth);
    writeBack(m_editHeight, m_nHeight);
    return ok;
}

void CDlgNewImage::accept()
{
    // Both numbers are read into locals first, so a bad height cannot leave a new width behind in
    // the members.
    unsigned w = 0, h = 0;
    if (!ReadField(m_editWidth, w) || !ReadField(m_editHeight, h))
        return; // the message was shown; the dialog stays open
    m_nWidth = w;
    m_nHeight = h;
    m_nBackground = m_listBackground->currentIndex();
    m_nType = m_listType->currentIndex();
    *m_pWidth = int(m_nWidth);
    *m_pHeight = int(m_nHeight);
    *m_pBackground = m_nBackground;
    *m_pType = m_nType;
    // The record's members are references, so these assignments land in the settings themselves
    // although m_record is a copy of the struct.
    m_record.width = int(m_nWidth);
    m_record.height = int(m_nHeight);
    m_record.kind = NewImageTypeToKind(m_nType);
    m_record.color = m_nBackground;
    // Closing comes last, so the answers are in place by the time the caller learns of the OK.
    QDialog::accept();
}
