#include "panels/brush_bar.h"

#include <QPainter>
#include <QRadialGradient>
#include <QStackedWidget>

#include "controls/panel_placeholder.h"
#include "panels/brush_library.h"
#include "panels/picture_brush_page.h"
#include "platform/data_paths.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

CBrushBar::CBrushBar(QWidget* parent) : CSizingControlBarG(parent)
{
    // The brush box makes its library at once, so the dab exists before the
    // first stroke. Without a program folder (tests) there is nothing to load.
    if (!DataRootDir().empty()) {
        const std::string folder = DataPath("Brushes");
        BrushSetStatus status = BrushSetStatus::Ok;
        const std::vector<std::string> names = TheBrushLibrary().StartUp(folder, &status);
        if (names.empty())
            AfxMessageBox(LoadStringRes(1128), MB_OK | MB_ICONERROR);
        else if (status != BrushSetStatus::Ok)
            AfxMessageBox(BrushSetErrorText(status, folder + "/" + names.front()), MB_OK | MB_ICONERROR);
    }
    m_pLibrary = new CPanelPlaceholder([](QPainter& p, const QRect& r) {
        p.fillRect(r, Qt::white);
        const int cell = 30;
        const int sizes[] = {1, 3, 5, 9, 13, 19, 5, 9, 13, 17, 21, 25};
        int i = 0;
        for (int y = 4; y + cell <= r.height() && i < 24; y += cell) {
            for (int x = 4; x + cell <= r.width() && i < 24; x += cell, ++i) {
                p.setPen(QColor(220, 220, 220));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(x, y, cell - 2, cell - 2));
                const int d = sizes[i % 12];
                const QPointF c(x + (cell - 2) / 2.0, y + (cell - 2) / 2.0);
                QRadialGradient g(c, d / 2.0 + 0.5);
                g.setColorAt(0, Qt::black);
                g.setColorAt(i % 12 < 6 ? 0.95 : 0.3, Qt::black);
                g.setColorAt(1, QColor(0, 0, 0, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawEllipse(c, d / 2.0 + 0.5, d / 2.0 + 0.5);
            }
        }
    });
    m_pPictures = new CDlgPictureBrush;
    if (!DataRootDir().empty())
        m_pPictures->LoadPictures(DataPath("BrushPicture"));
    m_pPages = new QStackedWidget;
    m_pPages->addWidget(m_pLibrary);
    m_pPages->addWidget(m_pPictures);
    setWidget(m_pPages);
    ShowPicturePage(true);
}

void CBrushBar::ShowPicturePage(bool pictures)
{
    m_pPages->setCurrentWidget(pictures ? static_cast<QWidget*>(m_pPictures) : m_pLibrary);
}
