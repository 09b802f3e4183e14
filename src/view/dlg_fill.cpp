/*
 * Asks for a fill colour, a blend mode and an opacity, and keeps the answers in public members.
 * The constructor loads the stored opacity, fills the controls and only then connects the handlers
 * that copy each change into its member. Members therefore change before OK is pressed, and a
 * caller must check the dialog's result. Only accept writes to the profile, and only the opacity;
 * the two lists start at their first entry each time.
 */
#include "view/dlg_fill.h"

#include <algorithm>
#include <cstdio>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "controls/num_edit.h"
#include "platform/profile.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"


CDlgFill::CDlgFill(QWidget* parent) : QDialog(parent)
{
    // A stored value is outside input: an opacity above 100 would overflow the blend weights.
    m_nOpacity = std::clamp(AppProfile().GetProfileInt("Fill", "Opacity", 100), 0, 100);

    setWindowTitle(LoadQString(IDS_FILL_TITLE));
    setFixedSize(330, 165);
    m_tip.Create(this);
    auto* g = new QGroupBox(LoadQString(IDS_FILL_COLOR_GROUP), this);
    g->setGeometry(Ltrb(10, 10, 225, 60));
    auto* l = new QLabel(LoadQString(IDS_FILL_COLOR_LABEL), this);
    l->setGeometry(Ltrb(20, 35, 88, 50));
    m_listContents = new QComboBox(this);
    m_listContents->setGeometry(Ltrb(90, 33, 220, 53));
    dlg::SetId(m_listContents, 20411);
    l->setBuddy(m_listContents);
    g = new QGroupBox(LoadQString(IDS_FILL_BLENDING_GROUP), this);
    g->setGeometry(Ltrb(10, 70, 225, 155));
    l = new QLabel(LoadQString(IDS_OPACITY_LABEL), this);
    l->setGeometry(Ltrb(20, 90, 88, 120));
    m_editOpacity = new CNumEdit(this);
    m_editOpacity->setGeometry(Ltrb(90, 87, 146, 107)); // room for "  100 %"
    dlg::SetId(m_editOpacity, 20412);
    l->setBuddy(m_editOpacity);
    l = new QLabel(LoadQString(IDS_FILL_MODE_LABEL), this);
    l->setGeometry(Ltrb(20, 123, 88, 140));
    m_listMode = new QComboBox(this);
    m_listMode->setGeometry(Ltrb(90, 120, 220, 140));
    dlg::SetId(m_listMode, 1466);
    l->setBuddy(m_listMode);
    dlg::AddOkCancel(this, Ltrb(245, 17, 315, 42), Ltrb(245, 55, 315, 80));

    m_editOpacity->SetUnit(NUMEDIT_UNIT_PERCENT);
    m_editOpacity->SetRange(0.0f, 100.0f);
    // The position in each list is the value the caller gets, so entries must not be moved without
    // changing the meaning of m_nContents or m_nMode.
    m_listContents->addItems({QStringLiteral("전경 색상"), QStringLiteral("배경 색상"), QStringLiteral("검정색"),
                              QStringLiteral("50% 회색조"), QStringLiteral("하얀색")});
    m_listMode->addItems({QStringLiteral("정상"), QStringLiteral("Dissolve"), QStringLiteral("Behind"),
                          QStringLiteral("Multiply"), QStringLiteral("Divide"), QStringLiteral("스크린"),
                          QStringLiteral("중첩"), QStringLiteral("Difference"), QStringLiteral("Addition"),
                          QStringLiteral("Subtract"), QStringLiteral("Darken"), QStringLiteral("Lighten"),
                          QStringLiteral("색조"), QStringLiteral("채도"), QStringLiteral("색상"),
                          QStringLiteral("Value")});
    m_listContents->setCurrentIndex(0);
    m_listMode->setCurrentIndex(0);
    // The handlers are not connected yet, so the members are set by hand to match the lists.
    m_nContents = 0;
    m_nMode = 0;
    char text[32];
    // Padded to five places: 100 becomes "  100 %" and 5 becomes "    5 %".
    std::snprintf(text, sizeof text, "%5d", m_nOpacity);
    m_editOpacity->setText(QString::fromLatin1(text) + QStringLiteral(" %"));

    connect(m_listContents, &QComboBox::currentIndexChanged, this, [this](int i) { m_nContents = i; });
    connect(m_listMode, &QComboBox::currentIndexChanged, this, [this](int i) { m_nMode = i; });
    connect(m_editOpacity, &QLineEdit::textChanged, this, [this](const QString& t) {
        // textChanged also reports text set by code, and the clamp holds for each change: a typed
        // 250 is kept as 100, though the field's text is not altered here.
        m_nOpacity = std::clamp(ReadLeadingInt(t.toStdString()), 0, 100);
    });
    m_tip.AddTool(m_listContents, IDS_TIP_FILL_COLOR);
    m_tip.AddTool(m_listMode, IDS_TIP_FILL_MODE);
    m_tip.AddTool(m_editOpacity, IDS_TIP_FILL_OPACITY);
}

void CDlgFill::accept()
{
    // Reached on OK only, so Cancel leaves the stored opacity as it was.
    AppProfile().WriteProfileInt("Fill", "Opacity", m_nOpacity);
    QDialog::accept();
}
