// What a view needs of the document it shows: the image and the "update
// every view" broadcast. The application's document implements it, so the
// view does not depend on the application layer.
#pragma once

#include <QObject>

class CPaintImage;

class CViewDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CPaintImage* GetImage() const = 0;
    // Tells every view of this document to update; hint 1025 means the zoom changed.
    void UpdateAllViews(QObject* sender, long hint = 0) { emit viewsNeedUpdate(sender, hint); }

signals:
    void viewsNeedUpdate(QObject* sender, long hint);
};
