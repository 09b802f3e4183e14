#include "view/paint_view.h"

#include "app/paint_doc.h"

CPaintView::CPaintView(CPaintDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDoc(doc)
{
    if (doc)
        m_pImage = doc->GetImage();
}

CPaintView::~CPaintView() = default;
