#include "app/paint_doc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "app/doc_image_io.h"
#include "app/doc_manager.h"
#include "app/paint_app.h"
#include "image/paint_image.h"
#include "image/undo_step.h"
#include "platform/atomic_file.h"
#include "platform/codecs.h"
#include "platform/file_dialog_qt.h"
#include "platform/file_name.h"
#include "platform/image_formats.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

// The files a save of path writes besides it: a CUT picture's colours.
QStringList AlsoWritten(const QString& path)
{
    const ImageFormatRow* row = SavedImageFormat(CPaintDoc::FormatIndexOfPath(path));
    if (!row || row->format != FILE_CUT)
        return {};
    return {UserPathFromBytes(CutPaletteTarget(UserPathBytes(path)))};
}

QString Msg(UINT id, const QString& arg)
{
    return LoadQString(id).arg(arg);
}

QString DefaultPrompt(const QString& initial, int& filterIndex, bool saveAs)
{
    const QStringList filters = CPaintDoc::SaveFilters();
    QString selected = filters.value(filterIndex, filters.front());
    UserFileDialog dialog(QApplication::activeWindow(),
                          saveAs ? QStringLiteral("다른 이름으로 저장") : QStringLiteral("저장"), QString(),
                          filters.join(QStringLiteral(";;")), FileChooser::SaveImage);
    dialog.setAcceptMode(UserFileDialog::AcceptSave);
    dialog.setFileMode(UserFileDialog::AnyFile);
    // A name typed without an extension is looked for, and asked about, with
    // the extension of the type chosen, as the save then writes it.
    const auto suffixOf = [filters](const QString& filter) {
        return CPaintDoc::ExtensionOfFormat(std::max<int>(0, filters.indexOf(filter)) + kFirstSaveIndex);
    };
    QObject::connect(&dialog, &UserFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    dialog.setAlsoWritten(AlsoWritten);
    dialog.selectNameFilter(selected);
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    filterIndex = std::max<int>(0, filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().value(0);
}

enum class Replace { Yes, No, GiveUp };

// Whether target may be written: it is not there, or the user would have
// it replaced. Looked for off the window's thread (a slow mount).
Replace AskReplace(const QString& target)
{
    auto there = std::make_shared<QStringList>();
    if (!ReadUserFile([there, target, also = AlsoWritten(target)] {
            for (const QString& path : QStringList{target} + also)
                if (struct stat st {}; ::lstat(UserPathBytes(path).c_str(), &st) == 0)
                    *there << path;
        }))
        return Replace::GiveUp;
    return AskToReplaceUserFiles(target, *there) ? Replace::Yes : Replace::No;
}

} // namespace

CPaintDoc::PromptFn CPaintDoc::s_promptSaveName = DefaultPrompt;
CPaintDoc::WriterFn CPaintDoc::s_writer = DocWriteBitmap;

CPaintDoc::CPaintDoc(QObject* parent) : CViewDocument(parent) {}

CPaintDoc::~CPaintDoc()
{
    // The image owns its undo and redo steps; deleting it releases them.
    SetImage(nullptr);
    ClearGuides();
}

void CPaintDoc::SetImage(CPaintImage* image)
{
    if (image == m_pImage)
        return;
    if (m_pImage) {
        m_pImage->RemoveObserver(&m_watch);
        delete m_pImage;
    }
    m_pImage = image;
    if (m_pImage)
        m_pImage->AddObserver(&m_watch);
}

void CPaintDoc::AdoptCreatedImage(CPaintImage* image)
{
    SetImage(image);
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    theApp.m_bCreateBlank = FALSE;
}

void CPaintDoc::UpdateAllViews(QObject* sender, long hint) { emit viewsNeedUpdate(sender, hint); }

CPaintDoc::DocumentName CPaintDoc::NameOf(const QString& path)
{
    const QFileInfo info(path);
    DocumentName name;
    name.path = info.absoluteFilePath();
    name.imagePath = UserPathBytes(name.path);
    name.title = UserPathDisplay(info.fileName());
    return name;
}

void CPaintDoc::TakeName(DocumentName& name, bool addToRecent)
{
    // Nothing here may fail for want of memory: after a save the document
    // is the file written.
    m_strPathName = name.path;
    if (m_pImage) {
        // The status bar shows the image's file name.
        m_pImage->m_strPath.swap(name.imagePath);
        try {
            m_pImage->m_bmpDisplay.SetFileName(m_pImage->m_strPath);
        } catch (const std::bad_alloc&) {
            // (Only shown where the document has no name of its own.)
        }
    }
    SetTitle(name.title);
    if (addToRecent && m_pManager) {
        try {
            m_pManager->AddToRecentFileList(m_strPathName);
        } catch (const std::bad_alloc&) {
            // Left out of the recent files; the document has its name.
        }
    }
}

void CPaintDoc::SetPathName(const QString& path, bool addToRecent)
{
    DocumentName name = NameOf(path);
    TakeName(name, addToRecent);
}

void CPaintDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit titleChanged();
}

void CPaintDoc::SetModifiedFlag(BOOL modified)
{
    const BOOL was = m_bModified;
    m_bModified = modified ? TRUE : FALSE;
    if (was != m_bModified)
        emit modifiedChanged(m_bModified);
}

// ---------------------------------------------------------------- new and open

BOOL CPaintDoc::OnNewDocument()
{
    const BOOL result = TRUE;
    if (theApp.m_bImageSupplied) {
        // the creator supplies the image
    } else if (theApp.m_bCreateBlank) {
        // A placeholder of the requested size, so the new view lays itself out
        // for it; the creator swaps in its own image at once.
        auto* image = new CPaintImage;
        bool made = false;
        try {
            Bitmap placeholder;
            if (placeholder.Create(theApp.m_nNewWidth, theApp.m_nNewHeight, 24) == 1) {
                image->SetDisplayBitmap(std::move(placeholder));
                made = true;
            }
        } catch (const std::bad_alloc&) {
        }
        if (!made) {
            delete image;
            ReportOutOfMemory(false);
            return FALSE;
        }
        image->m_nBitsPerPixel = 24;
        image->m_nColorMode = 4;
        SetImage(image);
        // What the creator brings exists nowhere else: closing asks to save it.
        SetModifiedFlag(TRUE);
    } else {
        int width = 0, height = 0, background = 0, kind = 0;
        if (!theApp.RunNewImageDialog(width, height, background, kind))
            return FALSE;
        auto* image = new CPaintImage;
        if (!DocCreateImage(*image, width, height, background, kind) || image->m_bmpDisplay.GetWidth() <= 0
            || image->m_bmpDisplay.GetHeight() <= 0) {
            delete image;
            ReportOutOfMemory(false);
            return FALSE;
        }
        // An untouched new image holds nothing worth a question on closing.
        SetImage(image);
        SetModifiedFlag(FALSE);
    }
    theApp.m_bImageSupplied = FALSE;
    return result;
}

BOOL CPaintDoc::OnOpenDocument(const QString& path)
{
    auto* image = new CPaintImage;
    if (!DocLoadImage(*image, UserPathBytes(path)) || image->m_bmpDisplay.GetWidth() <= 0
        || image->m_bmpDisplay.GetHeight() <= 0) {
        delete image;
        return FALSE;
    }
    SetImage(image);
    SetModifiedFlag(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- save rules

int CPaintDoc::FormatIndexOfExtension(const QString& ext)
{
    const ImageFormatRow* row = ImageFormatOfExtension(ext.toStdString());
    return row ? row->saveIndex : 0;
}

int CPaintDoc::FormatIndexOfPath(const QString& path)
{
    const QString ext = QString::fromStdString(LowerFileExtension(path.toStdString()));
    return ext.isEmpty() ? 0 : FormatIndexOfExtension(ext);
}

QString CPaintDoc::ExtensionOfFormat(int index)
{
    const ImageFormatRow* row = SavedImageFormat(index);
    return row ? QString::fromLatin1(row->SaveExtension()) : QString();
}

QString CPaintDoc::TargetName(const QString& path, int index)
{
    if (!SavedImageFormat(index))
        return QString();
    QString name = path;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1); // "pic." is "pic"
    if (LowerFileExtension(name.toStdString()).empty())
        name += QLatin1Char('.') + ExtensionOfFormat(index);
    return name;
}

QString CPaintDoc::PromptName(const QString& title)
{
    static const QString stops = QStringLiteral(" #%;/\\");
    for (int i = 0; i < title.size(); ++i)
        if (stops.contains(title[i]))
            return title.left(i);
    return title;
}

QStringList CPaintDoc::SaveFilters()
{
    QStringList out;
    for (int index = kFirstSaveIndex; index <= kLastSaveIndex; ++index) {
        const ImageFormatRow* row = SavedImageFormat(index);
        QStringList globs;
        for (std::string_view ext : row->Extensions())
            globs << QStringLiteral("*.") + QString::fromLatin1(ext);
        out << QString::fromLatin1(row->saveName) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// ---------------------------------------------------------------- save

BOOL CPaintDoc::SaveImageAs(const QString& path, int formatIndex, QString* written)
{
    return WriteImageFile(path, formatIndex, written) == BITMAP_SUCCESS;
}

int CPaintDoc::WriteImageFile(const QString& path, int formatIndex, QString* written)
{
    const ImageFormatRow* row = SavedImageFormat(formatIndex);
    if (!row || !m_pImage || path.isEmpty())
        return BITMAP_ERROR_INV_PARAMETER;
    const ImageFormatRow fmt = *row;
    const QString target = QFileInfo(TargetName(path, formatIndex)).absoluteFilePath();
    // Held by the writer too: a save given up winds down into it. The
    // picture is shared, not copied; a change made meanwhile copies it.
    struct Save {
        Bitmap picture;
        WriterFn writer;
        std::string target;
        int rc = BITMAP_ERROR_NO_MEMORY;
    };
    try {
        auto save = std::make_shared<Save>();
        save->picture.Share(m_pImage->m_bmpDisplay);
        save->writer = s_writer;
        save->target = UserPathBytes(target);
        const bool finished = WriteUserFile([save, fmt] {
            AtomicFile file(save->target);
            AtomicFile palette(CutPaletteTarget(save->target));
            int rc = BITMAP_ERROR_FILE_WRITE;
            try {
                if (save->writer && file.Create())
                    rc = save->writer(save->picture, file, palette, fmt.format, fmt.saveBits, fmt.saveQuality);
                if (rc >= 0 && !CommitBitmapFile(file, palette))
                    rc = BITMAP_ERROR_FILE_WRITE;
            } catch (const std::bad_alloc&) {
                rc = BITMAP_ERROR_NO_MEMORY;
            }
            save->rc = rc >= 0 ? BITMAP_SUCCESS : rc;
        });
        if (!finished)
            return BITMAP_ERROR_CANCELLED;
        if (save->rc != BITMAP_SUCCESS)
            return save->rc;
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    if (written)
        *written = target;
    return BITMAP_SUCCESS;
}

void CPaintDoc::ReportSaveFailure(const QString& target, int code) const
{
    // A save the user gave up needs no word.
    if (code == BITMAP_ERROR_CANCELLED)
        return;
    // Short of memory it is memory, never the disk (as for any command).
    if (code == BITMAP_ERROR_NO_MEMORY) {
        ReportOutOfMemory(false);
        return;
    }
    // Larger than the format's fields hold: which sides it takes.
    const Bitmap* picture = m_pImage ? &m_pImage->m_bmpDisplay : nullptr;
    const ImageFormatRow* fmt = SavedImageFormat(FormatIndexOfPath(target));
    const SavedSides largest =
        fmt && picture ? LargestSaved(fmt->format, fmt->saveBits ? fmt->saveBits : picture->GetBitsPerPixel())
                       : SavedSides{};
    const QString shown = QDir::toNativeSeparators(UserPathDisplay(target));
    if (code == BITMAP_ERROR_TOO_LARGE && largest.width > 0)
        AfxMessageBox(LoadQString(IDS_FILE_TOO_LARGE_FOR_FORMAT)
                          .arg(shown)
                          .arg(picture->GetWidth())
                          .arg(picture->GetHeight())
                          .arg(largest.width)
                          .arg(largest.height)
                          .toStdString(),
                      MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(Msg(IDS_FILE_SAVE_FAILED, shown).toStdString(), MB_OK | MB_ICONERROR);
}

bool CPaintDoc::PromptSaveTarget(const QString& initial, bool saveAs, QString& target, int& formatIndex)
{
    if (!s_promptSaveName)
        return false;
    QString name = initial;
    int filter = std::max(0, FormatIndexOfPath(initial) - 2);
    for (;;) {
        const QString chosen = s_promptSaveName(name, filter, saveAs);
        if (chosen.isEmpty())
            return false;
        if (LowerFileExtension(chosen.toStdString()).empty()) {
            formatIndex = std::clamp(filter + kFirstSaveIndex, kFirstSaveIndex, kLastSaveIndex);
            target = TargetName(chosen, formatIndex);
        } else {
            formatIndex = FormatIndexOfPath(chosen);
            target = chosen;
        }
        if (formatIndex != 0) {
            // The dialog asked about the file it gave back; a name made of
            // it (an extension added) is asked about here.
            if (target == chosen)
                return true;
            switch (AskReplace(target)) {
            case Replace::Yes: return true;
            case Replace::GiveUp: return false;
            case Replace::No: break;
            }
            name = chosen;
            continue;
        }
        // Never add an extension behind the user's back ("x.png.jpg"): say
        // which formats are written and let them choose again.
        AfxMessageBox(Msg(IDS_SAVE_FORMATS, UserPathDisplay(QFileInfo(chosen).fileName())).toStdString(), MB_OK | MB_ICONWARNING);
        name = chosen;
    }
}

BOOL CPaintDoc::OnSaveDocument(const QString& path)
{
    int index = kFirstSaveIndex; // JPEG
    if (!LowerFileExtension(path.toStdString()).empty()) {
        index = FormatIndexOfPath(path);
        if (index == 0) {
            // Never write JPEG data under a foreign extension.
            AfxMessageBox(Msg(IDS_FILE_FORMAT_NOT_SAVABLE, QDir::toNativeSeparators(UserPathDisplay(path))).toStdString(),
                          MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    }
    // The document now is the file actually written ("pic" saved as "pic.jpg").
    DocumentName name = NameOf(TargetName(path, index));
    if (const int rc = WriteImageFile(path, index); rc != BITMAP_SUCCESS) {
        ReportSaveFailure(TargetName(path, index), rc);
        return FALSE;
    }
    TakeName(name);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CPaintDoc::DoSave(const QString& path)
{
    QString name = path;
    if (name.isEmpty()) {
        QString initial = m_strPathName.isEmpty() ? PromptName(m_strTitle) : m_strPathName;
        if (!m_strPathName.isEmpty() && FormatIndexOfPath(initial) == 0) {
            // offer the same name with a format we can write
            const QFileInfo fi(initial);
            initial = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
        }
        int index = 0;
        if (!PromptSaveTarget(initial, false, name, index))
            return FALSE;
    }
    return OnSaveDocument(name);
}

BOOL CPaintDoc::DoFileSave()
{
    // Short of memory anywhere on the way (the name, the file) the save
    // says so, and the document stays as it was, changed.
    try {
        // Asked off the window's thread: the file may sit on a slow mount.
        struct Probe {
            bool exists = false;
            bool writable = false;
        };
        auto probe = std::make_shared<Probe>();
        // Asked of the name's own bytes, made here: a refusal of memory is the save's to say.
        if (!m_strPathName.isEmpty() && !ReadUserFile([probe, bytes = UserPathBytes(m_strPathName)] {
                probe->exists = ::access(bytes.c_str(), F_OK) == 0;
                probe->writable = probe->exists && ::access(bytes.c_str(), W_OK) == 0;
            }))
            return FALSE;
        if (m_strPathName.isEmpty() || !probe->exists || !probe->writable || FormatIndexOfPath(m_strPathName) == 0) {
            if (!m_strPathName.isEmpty() && probe->exists && !probe->writable)
                AfxMessageBox(Msg(IDS_FILE_READ_ONLY, QDir::toNativeSeparators(UserPathDisplay(m_strPathName))).toStdString(),
                              MB_OK | MB_ICONWARNING);
            return DoSave(QString());
        }
        return DoSave(m_strPathName);
    } catch (const std::bad_alloc&) {
        ReportSaveFailure(QString(), BITMAP_ERROR_NO_MEMORY);
        return FALSE;
    }
}

void CPaintDoc::OnFileSave()
{
    // Every Save writes, also when nothing changed.
    SetModifiedFlag(TRUE);
    DoFileSave();
}

void CPaintDoc::OnFileSaveAs()
{
    if (!m_pImage)
        return;
    try {
        QString target;
        int index = 0;
        if (!PromptSaveTarget(m_strPathName.isEmpty() ? PromptName(m_strTitle) : m_strPathName, true, target, index))
            return;
        // From now on the document is the file just written: the next Save goes there.
        DocumentName name = NameOf(TargetName(target, index));
        if (const int rc = WriteImageFile(target, index); rc != BITMAP_SUCCESS) {
            ReportSaveFailure(TargetName(target, index), rc);
            return;
        }
        TakeName(name);
        SetModifiedFlag(FALSE);
    } catch (const std::bad_alloc&) {
        ReportSaveFailure(QString(), BITMAP_ERROR_NO_MEMORY);
    }
}

void CPaintDoc::OnCopyToClipboard()
{
    if (!m_pImage)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    };
    BOOL ok = FALSE;
    try {
        const RestoreCursor restore;
        // The floating selection over white, or the whole image, in the image's colour mode.
        ok = m_pImage->CopyToClipboard();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(true); // a copy changes nothing
        return;
    }
    if (!ok)
        AfxMessageBox(LoadStringRes(IDS_CLIPBOARD_COPY_FAILED), MB_OK | MB_ICONWARNING);
}

void CPaintDoc::ClearGuides()
{
    m_guidesHorz.clear();
    m_guidesVert.clear();
    m_posSelectedGuide = -1;
}

// ---------------------------------------------------------------- commands

bool CPaintDoc::HasCommandHandler(UINT id) const
{
    return id == ID_FILE_SAVE || id == ID_FILE_SAVE_AS || id == ID_EDIT_COPY_TO_CLIPBOARD;
}

bool CPaintDoc::OnUpdateCommandUI(CCmdUI&) { return false; }

bool CPaintDoc::OnCommand(UINT id)
{
    switch (id) {
    case ID_FILE_SAVE: OnFileSave(); return true;
    case ID_FILE_SAVE_AS: OnFileSaveAs(); return true;
    case ID_EDIT_COPY_TO_CLIPBOARD: OnCopyToClipboard(); return true;
    default: return false;
    }
}
