// The scrolling image view of one document window.
#pragma once

#include <QAbstractScrollArea>

#include "platform/command_target.h"

class CPaintDoc;
class CPaintImage;

class CPaintView : public QAbstractScrollArea, public CommandTarget {
    Q_OBJECT
public:
    explicit CPaintView(CPaintDoc* doc, QWidget* parent = nullptr);
    ~CPaintView() override;

    CPaintDoc* GetDocument() const { return m_pDoc; }

    CPaintImage* m_pImage = nullptr;
    float m_fZoom = 1.0f;

private:
    CPaintDoc* m_pDoc = nullptr;
};
