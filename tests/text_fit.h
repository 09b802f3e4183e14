// Whether a control's text fits its rectangle at the control's own font:
// labels (with no literal "&" where a mnemonic was meant), push, radio and
// check buttons, and line edits. An empty string means it fits; otherwise
// the reason, for the test's message.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

namespace textfit {

// The text as drawn: a mnemonic "&" is not drawn, "&&" is one "&".
inline QString WithoutMnemonic(QString text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

inline QString Why(const QWidget* w, int need, int room)
{
    return QStringLiteral("%1 needs %2 px, has %3").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()).arg(need).arg(room);
}

inline QString Misfit(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->textFormat() == Qt::RichText || label->wordWrap() || label->text().isEmpty())
            return {};
        // Without a buddy a label draws the "&" itself.
        if (label->text().contains(QLatin1Char('&')) && !label->buddy())
            return QStringLiteral("\"%1\" shows a literal &").arg(label->text());
        const QString shown = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
        const int need = fm.horizontalAdvance(shown) + 2 * label->margin() + std::max(0, label->indent());
        const int room = label->contentsRect().width();
        return need <= room ? QString() : Why(w, need, room) + QStringLiteral(" for \"%1\"").arg(shown);
    }
    if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) {
        const int need = w->sizeHint().width();
        return need <= w->width() ? QString() : Why(w, need, w->width());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        const int need = fm.horizontalAdvance(WithoutMnemonic(button->text())) + 4; // the bevel
        return need <= w->width() ? QString() : Why(w, need, w->width());
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const int frame = edit->hasFrame() ? 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
        const QMargins m = edit->textMargins();
        const int need = fm.horizontalAdvance(edit->text()) + frame + 4 + m.left() + m.right();
        return need <= w->width() ? QString() : Why(w, need, w->width());
    }
    return {};
}

// Every visible child of parent whose text does not fit, one reason a line.
inline QString Misfits(const QWidget* parent)
{
    QString out;
    for (const QWidget* w : parent->findChildren<QWidget*>())
        if (w->isVisibleTo(parent)) {
            const QString why = Misfit(w);
            if (!why.isEmpty())
                out += why + QLatin1Char('\n');
        }
    return out;
}

// Whether a child's rectangle reaches outside the parent's client area.
inline QString Outside(const QWidget* parent)
{
    QString out;
    for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(parent) && !parent->rect().contains(w->geometry()))
            out += QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7\n")
                       .arg(QString::fromLatin1(w->metaObject()->className()))
                       .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                       .arg(parent->width()).arg(parent->height());
    return out;
}

} // namespace textfit
