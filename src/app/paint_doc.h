// The document: owns one image for its whole life.
#pragma once

#include <QObject>

#include "platform/command_target.h"

class CPaintImage;

class CPaintDoc : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit CPaintDoc(QObject* parent = nullptr);
    ~CPaintDoc() override;

    CPaintImage* GetImage() const { return m_pImage; }
    // Tells every view of this document to update; hint 1025 means the zoom changed.
    void UpdateAllViews(QObject* sender, long hint = 0);

    CPaintImage* m_pImage = nullptr;

signals:
    void viewsNeedUpdate(QObject* sender, long hint);
};
