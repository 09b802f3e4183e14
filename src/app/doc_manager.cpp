/*
 * Keeps the open documents and the recent file list. A document enters m_docs only once it has
 * loaded or been made, and from then on the manager owns it until RemoveDocument or the
 * destructor. The window side is told through the onActivateDocument and onDocumentCreated
 * callbacks, either of which may be unset. The recent list lives in memory between
 * LoadRecentFileList and SaveRecentFileList.
 */
#include "app/doc_manager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>

#include "app/paint_doc.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"

namespace {
const char* const kRecentSection = "Recent File List";
}

CDocManager::CDocManager(QObject* parent) : QObject(parent) {}

CDocManager::~CDocManager()
{
    for (CPaintDoc* d : m_docs)
        delete d;
}

CPaintDoc* CDocManager::OpenDocumentFile(const QString& path)
{
    CPaintDoc* doc = nullptr;
    try {
        if (!path.isEmpty()) {
            const QString abs = QFileInfo(path).absoluteFilePath();
            // A path that is already open activates its document instead of loading a second copy;
            // the match is on the exact absolute path.
            for (CPaintDoc* d : m_docs) {
                if (d->GetPathName() == abs) {
                    if (onActivateDocument)
                        onActivateDocument(d);
                    return d;
                }
            }
        }
        doc = new CPaintDoc;
        doc->m_pManager = this;
        if (!(path.isEmpty() ? doc->OnNewDocument() : doc->OnOpenDocument(path))) {
            delete doc;
            return nullptr;
        }
        if (path.isEmpty()) {
            // "벨루믹스" and a running number
            const QString base = LoadQString(IDS_APP_NAME);
            // The number is taken only after OnNewDocument succeeds, so a failed attempt leaves no
            // gap.
            doc->SetTitle(base + QString::number(++m_nUntitled));
        } else {
            doc->SetPathName(path);
        }
        // Last step that can throw here: on failure the handlers delete a document that is not yet
        // in the list.
        m_docs.push_back(doc);
    } catch (const std::bad_alloc&) {
        // Said here: the open had no room to say it itself.
        delete doc;
        ReportOutOfMemory(false); // no image was there to be left unchanged
        return nullptr;
    } catch (...) {
        delete doc;
        return nullptr;
    }
    if (onDocumentCreated)
        onDocumentCreated(doc);
    return doc;
}

// True means the caller may go on: nothing to save, saved, or changes declined. Cancel or a failed
// save gives false.
bool CDocManager::SaveModified(CPaintDoc* doc)
{
    if (!doc || !doc->IsModified())
        return true;
    const QString name = doc->GetPathName().isEmpty() ? doc->GetTitle() : QDir::toNativeSeparators(UserPathDisplay(doc->GetPathName()));
    const QString text = LoadQString(IDS_SAVE_CHANGES_QUERY).arg(name);
    switch (AfxMessageBox(text.toStdString(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return doc->DoFileSave() != FALSE;
    case IDNO: return true;
    default: return false;
    }
}

bool CDocManager::SaveAllModified()
{
    // Walks a copy, so a change to m_docs during a prompt or save cannot upset the loop.
    const auto docs = m_docs;
    for (CPaintDoc* d : docs)
        if (!SaveModified(d))
            return false;
    return true;
}

void CDocManager::RemoveDocument(CPaintDoc* doc)
{
    auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    // Deletion waits for the event loop, so code of the document still on the call stack can
    // finish.
    doc->deleteLater();
}

void CDocManager::AddToRecentFileList(const QString& path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    // Removing first keeps entries unique: with A, B, C listed, adding C gives C, A, B.
    m_recent.removeAll(abs);
    m_recent.prepend(abs);
    while (m_recent.size() > kMaxRecent)
        m_recent.removeLast();
}

void CDocManager::LoadRecentFileList(Profile& profile)
{
    m_recent.clear();
    for (int i = 1; i <= kMaxRecent; ++i) {
        const QString f = UserPathFromProfile(profile.GetProfileString(kRecentSection, "File" + std::to_string(i)));
        if (!f.isEmpty() && !m_recent.contains(f))
            m_recent << f;
    }
}

void CDocManager::SaveRecentFileList(Profile& profile) const
{
    // Writes every slot, blanking those past the end so that entries from a longer earlier list do
    // not come back.
    for (int i = 1; i <= kMaxRecent; ++i)
        profile.WriteProfileString(kRecentSection, "File" + std::to_string(i),
                                   i <= m_recent.size() ? UserPathToProfile(m_recent[i - 1]) : std::string());
}
