// The small document manager of the shell: one template (document, child
// frame, view), untitled names, the recent-file list and the question
// whether to save a modified document before it closes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CPaintDoc;
class Profile;

class CDocManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 5;

    explicit CDocManager(QObject* parent = nullptr);
    ~CDocManager() override;

    // An untitled document (empty path) or the document of a file. An open
    // document of the same file is activated instead. Null when the document
    // could not be made; no window is left then.
    CPaintDoc* OpenDocumentFile(const QString& path = QString());

    // Asks whether to save a modified document; false when the user cancels
    // or the save fails.
    bool SaveModified(CPaintDoc* doc);
    bool SaveAllModified();
    // Forgets a document whose window closed (deletes it).
    void RemoveDocument(CPaintDoc* doc);
    const std::vector<CPaintDoc*>& Documents() const { return m_docs; }

    void AddToRecentFileList(const QString& path);
    const QStringList& RecentFiles() const { return m_recent; }
    void LoadRecentFileList(Profile& profile);
    void SaveRecentFileList(Profile& profile) const;

    // The frame makes the child frame and view of a new document here.
    std::function<void(CPaintDoc*)> onDocumentCreated;
    std::function<void(CPaintDoc*)> onActivateDocument;

private:
    std::vector<CPaintDoc*> m_docs;
    QStringList m_recent;
    int m_nUntitled = 0;
};
