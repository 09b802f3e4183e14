// What a view needs of the document it shows: the image and the "update
// every view" broadcast. The application's document implements it, so the
// view does not depend on the application layer.
#pragma once

#include <list>
#include <string>

#include <QObject>

class CPaintImage;

// The guide positions of one ruler, in view logical coordinates (client plus
// scroll position), in the order they were made.
using GuideList = std::list<int>;

class CViewDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CPaintImage* GetImage() const = 0;
    // The file the document was opened from or saved to (empty for a new
    // one). The status bar shows it: operations that replace the picture
    // do not carry its file name along.
    virtual std::string GetDocumentPath() const { return {}; }
    // Tells every view of this document to update; hint 1025 means the zoom changed.
    void UpdateAllViews(QObject* sender, long hint = 0) { emit viewsNeedUpdate(sender, hint); }

    // The rulers' guides: horizontal ones from the top ruler, vertical ones
    // from the left ruler; neither saved nor part of the history.
    GuideList m_guidesHorz;
    GuideList m_guidesVert;
    // The guide picked by the last right-click on a ruler (index into its list, -1 none).
    int m_posSelectedGuide = -1;

signals:
    void viewsNeedUpdate(QObject* sender, long hint);
};
