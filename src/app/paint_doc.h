// The document of one image window: owns one image for its whole life, the
// two guide lists of the rulers, and the document state (path, title,
// modified flag). Opens, makes and saves its image.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <string>

#include "image/image_observer.h"
#include "platform/command_target.h"
#include "platform/user_path_qt.h"
#include "view/view_document.h"

class CPaintImage;
class CDocManager;

class CPaintDoc : public CViewDocument, public CommandTarget {
    Q_OBJECT
public:
    explicit CPaintDoc(QObject* parent = nullptr);
    ~CPaintDoc() override;

    CPaintImage* GetImage() const override { return m_pImage; }
    std::string GetDocumentPath() const override { return UserPathBytes(m_strPathName); }
    // Makes image (owned from now on) the document's image; the old one is
    // deleted. Every history step, undo and redo of it marks the document
    // modified.
    void SetImage(CPaintImage* image);
    // The last step of the creation protocol: the creator's image replaces
    // the placeholder and the document is modified (its image is on no disk).
    void AdoptCreatedImage(CPaintImage* image);
    // Tells every view of this document to update; hint 1025 means the zoom changed.
    void UpdateAllViews(QObject* sender, long hint = 0);

    // ---------------------------------------------------------------- document state
    const QString& GetPathName() const { return m_strPathName; }
    // The document becomes the file at path: path, title, caption, the
    // image's file name and (when asked) the recent-file entry.
    void SetPathName(const QString& path, bool addToRecent = true);
    // SetPathName in two steps: the name made (may throw std::bad_alloc),
    // then taken, which asks for no memory (the recent files may miss it).
    struct DocumentName {
        QString path;
        std::string imagePath;
        QString title;
    };
    static DocumentName NameOf(const QString& path);
    void TakeName(DocumentName& name, bool addToRecent = true);
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    virtual BOOL IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    // ---------------------------------------------------------------- open, new, save
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    // Save with a name prompt when the document has no usable path.
    BOOL DoFileSave();
    // Saves under path, or asks for a name when path is empty. The written
    // file becomes the document's path and title.
    BOOL DoSave(const QString& path);
    void OnFileSave();
    // Writes the image under a name the user chooses and makes that file the
    // document's file.
    void OnFileSaveAs();
    // Writes the displayed bitmap to path (extension appended when the file
    // name has none) through a temporary file renamed over the target; the
    // target keeps its mode, a new file gets the umask's. The write runs off
    // the window's thread (WriteUserFile): a slow one shows a progress window
    // whose Cancel gives it up. FALSE when nothing was written; the old file
    // is then untouched.
    BOOL SaveImageAs(const QString& path, int formatIndex, QString* written = nullptr);
    // The same, giving what the save came to: BITMAP_SUCCESS, or the error
    // (BITMAP_ERROR_NO_MEMORY when there was no room for it,
    // BITMAP_ERROR_CANCELLED when the user gave it up).
    int WriteImageFile(const QString& path, int formatIndex, QString* written = nullptr);
    // Tells the user that the save to target failed with code.
    void ReportSaveFailure(const QString& target, int code) const;
    // Asks for a file name until it names one of the save formats; a name
    // without extension gets the chosen filter's. False on cancel.
    bool PromptSaveTarget(const QString& initial, bool saveAs, QString& target, int& formatIndex);
    void OnCopyToClipboard();
    void ClearGuides();

    // ---------------------------------------------------------------- save rules
    // Format index 2..10 of an extension, compared case-insensitively ("jpeg",
    // "jpe", "tiff" and "pict" name their formats too); 0 for any other.
    static int FormatIndexOfExtension(const QString& ext);
    // Format index of a file name's extension; 0 when it has none or another.
    static int FormatIndexOfPath(const QString& path);
    // The extension ("jpg" ...) of a format index, empty outside 2..10.
    static QString ExtensionOfFormat(int index);
    // The file a save writes: path, with the format's extension appended when
    // the file name has no extension.
    static QString TargetName(const QString& path, int index);
    // The initial name of the save prompt: the title cut at the first of " #%;/\".
    static QString PromptName(const QString& title);
    // The save dialog's filter: nine entries, in format order.
    static QStringList SaveFilters();

    // Test seams: the save-name prompt (returns the chosen path, empty on
    // cancel; filterIndex in/out 0..8) and the bitmap writer.
    using PromptFn = std::function<QString(const QString& initial, int& filterIndex, bool saveAs)>;
    static PromptFn s_promptSaveName;
    // The writer fills the created temporary file (and CUT's palette file,
    // which it creates) on the writing thread; the save puts them in place.
    using WriterFn = std::function<int(const class Bitmap&, class AtomicFile& file, class AtomicFile& palette, int code,
                                       int bits, int quality)>;
    static WriterFn s_writer;

    // ---------------------------------------------------------------- commands
    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;
    bool HasCommandHandler(UINT id) const override;

    CPaintImage* m_pImage = nullptr;

    CDocManager* m_pManager = nullptr;

signals:
    void titleChanged();
    void modifiedChanged(bool modified);

private:
    // Marks the document modified whenever its image records, undoes or redoes a step.
    class ImageWatch : public ImageObserver {
    public:
        explicit ImageWatch(CPaintDoc& doc) : m_doc(doc) {}
        void OnHistoryRowAppended(int) override { m_doc.SetModifiedFlag(TRUE); }
        void OnHistoryIndexChanged(int) override { m_doc.SetModifiedFlag(TRUE); }

    private:
        CPaintDoc& m_doc;
    };
    ImageWatch m_watch{*this};

    QString m_strPathName;
    QString m_strTitle;
    BOOL m_bModified = FALSE;
};
