#include "app/paint_doc.h"

#include "image/paint_image.h"

CPaintDoc::CPaintDoc(QObject* parent) : QObject(parent) {}

CPaintDoc::~CPaintDoc() { delete m_pImage; }

void CPaintDoc::UpdateAllViews(QObject* sender, long hint) { emit viewsNeedUpdate(sender, hint); }
