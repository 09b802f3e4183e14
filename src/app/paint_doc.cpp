#include "app/paint_doc.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include "app/doc_image_io.h"
#include "app/doc_manager.h"
#include "app/paint_app.h"
#include "image/paint_image.h"
#include "image/undo_step.h"
#include "platform/bitmap_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "res/menus/command_ids.h"

namespace {

struct SaveFormat {
    const char* ext;
    int code;
    int bits;
    int quality;
    const char* filter;
};
// Format indices 2..10.
constexpr SaveFormat kFormats[] = {
    {"jpg", 10, 24, 30, "JPG - JPEG Bitmaps (*.jpg)"},
    {"bmp", 6, 24, 0, "BMP - Windows Bitmap (*.bmp)"},
    {"psd", 76, 24, 0, "PSD - Adobe Photoshop (*.psd)"},
    {"tif", 3, 24, 0, "TIF - TIFF Bitmap (*.tif)"},
    {"cut", 108, 8, 0, "CUT - Dr. Halo (*.cut)"},
    {"pct", 56, 24, 0, "PICT - Mac PICT (*.pct)"},
    {"sgi", 142, 24, 0, "SGI - Silicon graphics (*.sgi)"},
    {"wpg", 54, 8, 0, "WPG - WordPerfect Metafile (*.wpg)"},
    {"pcx", 1, 24, 0, "PCX - PaintBrush (*.pcx)"},
};

QString Msg(UINT id, const QString& arg)
{
    return QString::fromStdString(LoadStringRes(id)).arg(arg);
}

QString DefaultPrompt(const QString& initial, int& filterIndex, bool saveAs)
{
    const QStringList filters = CPaintDoc::SaveFilters();
    QString selected = filters.value(filterIndex, filters.front());
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                      saveAs ? QStringLiteral("다른 이름으로 저장")
                                                             : QStringLiteral("저장"),
                                                      initial, filters.join(QStringLiteral(";;")), &selected);
    filterIndex = std::max<int>(0, filters.indexOf(selected));
    return path;
}

} // namespace

CPaintDoc::PromptFn CPaintDoc::s_promptSaveName = DefaultPrompt;
CPaintDoc::WriterFn CPaintDoc::s_writer = DocWriteBitmap;

CPaintDoc::CPaintDoc(QObject* parent) : CViewDocument(parent) {}

CPaintDoc::~CPaintDoc()
{
    if (m_pImage) {
        // The image owns its undo and redo steps; deleting it releases them.
        delete m_pImage;
        m_pImage = nullptr;
    }
    ClearGuides();
}

void CPaintDoc::SetPathName(const QString& path, bool addToRecent)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (addToRecent && m_pManager)
        m_pManager->AddToRecentFileList(m_strPathName);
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
        m_pImage = new CPaintImage;
        Bitmap placeholder;
        if (placeholder.Create(theApp.m_nNewWidth, theApp.m_nNewHeight, 24) != 1) {
            delete m_pImage;
            m_pImage = nullptr;
            return FALSE;
        }
        m_pImage->SetDisplayBitmap(std::move(placeholder));
        m_pImage->m_nBitsPerPixel = 24;
        m_pImage->m_nColorMode = 4;
    } else {
        int width = 0, height = 0, background = 0, kind = 0;
        if (!theApp.RunNewImageDialog(width, height, background, kind))
            return FALSE;
        m_pImage = new CPaintImage;
        if (!DocCreateImage(*m_pImage, width, height, background, kind) || m_pImage->m_bmpDisplay.GetWidth() <= 0
            || m_pImage->m_bmpDisplay.GetHeight() <= 0) {
            delete m_pImage;
            m_pImage = nullptr;
            return FALSE;
        }
    }
    // A new document is modified from the start: closing it asks to save.
    SetModifiedFlag(TRUE);
    theApp.m_bImageSupplied = FALSE;
    return result;
}

BOOL CPaintDoc::OnOpenDocument(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        AfxMessageBox(Msg(61701, QDir::toNativeSeparators(path)).toStdString(), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    probe.close();
    SetModifiedFlag(FALSE);
    delete m_pImage;
    m_pImage = new CPaintImage;
    if (!DocLoadImage(*m_pImage, path.toStdString()) || m_pImage->m_bmpDisplay.GetWidth() <= 0
        || m_pImage->m_bmpDisplay.GetHeight() <= 0) {
        delete m_pImage;
        m_pImage = nullptr;
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- save rules

QString CPaintDoc::FileExtension(const QString& path)
{
    // Only the file name counts: "a.b/pic" has no extension.
    QString name = path;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

int CPaintDoc::FormatIndexOfExtension(const QString& ext)
{
    const QString lower = ext.toLower();
    for (int i = 0; i < 9; ++i)
        if (lower == QLatin1String(kFormats[i].ext))
            return i + 2;
    return 0;
}

QString CPaintDoc::ExtensionOfFormat(int index)
{
    return index >= 2 && index <= 10 ? QString::fromLatin1(kFormats[index - 2].ext) : QString();
}

QString CPaintDoc::TargetName(const QString& path, int index)
{
    if (index < 2 || index > 10)
        return QString();
    QString name = path;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (!name.mid(slash + 1).contains(QLatin1Char('.')))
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
    for (const auto& f : kFormats)
        out << QString::fromLatin1(f.filter);
    return out;
}

// ---------------------------------------------------------------- save

BOOL CPaintDoc::SaveImageAs(const QString& path, int formatIndex, QString* written)
{
    if (formatIndex < 2 || formatIndex > 10 || !m_pImage || path.isEmpty())
        return FALSE;
    const SaveFormat& fmt = kFormats[formatIndex - 2];
    const QString target = TargetName(path, formatIndex);
    const QFileInfo info(target);
    // Written beside the target and renamed over it, so a failed write never
    // damages the old file. The temporary name keeps the extension, so a
    // format that writes a side file (CUT's NAME.pal) names it after it.
    const QString suffix = info.suffix();
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
                        + QStringLiteral(".XXXXXX.") + suffix);
    temp.setAutoRemove(true);
    if (!temp.open())
        return FALSE;
    const QString tempPath = temp.fileName();
    temp.close();
    int rc = -1;
    try {
        rc = s_writer ? s_writer(m_pImage->m_bmpDisplay, tempPath.toStdString(), fmt.code, fmt.bits, fmt.quality) : -1;
    } catch (...) {
        rc = -1;
    }
    const QFileInfo tempInfo(tempPath);
    const QString tempSide = tempInfo.absolutePath() + QLatin1Char('/') + tempInfo.completeBaseName() + QStringLiteral(".pal");
    if (rc < 0 || QFileInfo(tempPath).size() <= 0) {
        QFile::remove(tempSide);
        return FALSE;
    }
    std::error_code ec;
    std::filesystem::rename(tempPath.toStdString(), info.absoluteFilePath().toStdString(), ec);
    if (ec) {
        QFile::remove(tempSide);
        return FALSE;
    }
    temp.setAutoRemove(false); // renamed away
    if (QFileInfo::exists(tempSide)) {
        const QString side = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pal");
        std::filesystem::rename(tempSide.toStdString(), side.toStdString(), ec);
    }
    if (written)
        *written = info.absoluteFilePath();
    return TRUE;
}

BOOL CPaintDoc::OnSaveDocument(const QString& path)
{
    const QString ext = FileExtension(path);
    int index = ext.isEmpty() ? 2 : FormatIndexOfExtension(ext);
    if (index == 0) {
        // Never write JPEG data under a foreign extension.
        AfxMessageBox(Msg(61705, QDir::toNativeSeparators(path)).toStdString(), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    QString written;
    if (!SaveImageAs(path, index, &written)) {
        AfxMessageBox(Msg(61702, QDir::toNativeSeparators(TargetName(path, index))).toStdString(),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    // The document now is the file actually written ("pic" saved as "pic.jpg").
    SetPathName(written);
    return TRUE;
}

BOOL CPaintDoc::DoSave(const QString& path, BOOL replace)
{
    QString name = path;
    if (name.isEmpty()) {
        int filter = 0;
        QString initial = m_strPathName.isEmpty() ? PromptName(m_strTitle) : m_strPathName;
        if (!m_strPathName.isEmpty() && FormatIndexOfExtension(FileExtension(initial)) == 0) {
            // offer the same name with a format we can write
            const QFileInfo fi(initial);
            initial = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
        }
        name = s_promptSaveName ? s_promptSaveName(initial, filter, false) : QString();
        if (name.isEmpty())
            return FALSE;
        if (FileExtension(name).isEmpty())
            name = TargetName(name, filter + 2);
        else if (FormatIndexOfExtension(FileExtension(name)) == 0)
            name = name + QLatin1Char('.') + ExtensionOfFormat(filter + 2);
    }
    if (!OnSaveDocument(name))
        return FALSE;
    (void)replace; // OnSaveDocument already made the written file the document's path
    return TRUE;
}

BOOL CPaintDoc::DoFileSave()
{
    const QFileInfo info(m_strPathName);
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable()
        || FormatIndexOfExtension(FileExtension(m_strPathName)) == 0) {
        if (!m_strPathName.isEmpty() && info.exists() && !info.isWritable())
            AfxMessageBox(Msg(61704, QDir::toNativeSeparators(m_strPathName)).toStdString(), MB_OK | MB_ICONWARNING);
        return DoSave(QString());
    }
    return DoSave(m_strPathName);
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
    int filter = 0;
    const QString chosen = s_promptSaveName ? s_promptSaveName(m_strPathName.isEmpty() ? PromptName(m_strTitle)
                                                                                         : m_strPathName,
                                                                filter, true)
                                            : QString();
    if (chosen.isEmpty())
        return;
    // The chosen path keeps its case; only the extension is compared without it.
    const QString ext = FileExtension(chosen);
    int index = ext.isEmpty() ? filter + 2 : FormatIndexOfExtension(ext);
    QString target = chosen;
    if (index == 0) {
        index = filter + 2;
        target = chosen + QLatin1Char('.') + ExtensionOfFormat(index);
    }
    if (!SaveImageAs(target, index))
        AfxMessageBox(Msg(61702, QDir::toNativeSeparators(TargetName(target, index))).toStdString(),
                      MB_OK | MB_ICONERROR);
    // Save As writes a copy: path, title and modified flag stay.
}

void CPaintDoc::OnCopyToClipboard()
{
    if (!m_pImage)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The displayed bitmap goes to the system clipboard as an image.
    const QImage img = BitmapToImage(m_pImage->m_bmpDisplay);
    bool ok = !img.isNull();
    if (ok) {
        if (QClipboard* cb = QApplication::clipboard())
            cb->setImage(img);
        else
            ok = false;
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        AfxMessageBox(LoadStringRes(61715), MB_OK | MB_ICONWARNING);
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
