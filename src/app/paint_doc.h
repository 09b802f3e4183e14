// The document of one image window: owns one image for its whole life, the
// two guide lists of the rulers, and the document state (path, title,
// modified flag). Opens, makes and saves its image.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <list>

#include "platform/command_target.h"
#include "view/view_document.h"

class CPaintImage;
class CDocManager;

// PLACEHOLDER until the guides land: the guide positions of one ruler, in
// view logical coordinates.
using GuideList = std::list<int>;

class CPaintDoc : public CViewDocument, public CommandTarget {
    Q_OBJECT
public:
    explicit CPaintDoc(QObject* parent = nullptr);
    ~CPaintDoc() override;

    CPaintImage* GetImage() const override { return m_pImage; }

    // ---------------------------------------------------------------- document state
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path, bool addToRecent = true);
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
    // Saves under path, or asks for a name when path is empty; replace makes
    // the written file the document's path and title.
    BOOL DoSave(const QString& path, BOOL replace = TRUE);
    void OnFileSave();
    void OnFileSaveAs();
    // Writes the displayed bitmap to path (extension appended when the file
    // name has none) through a temporary file; FALSE when nothing was written.
    BOOL SaveImageAs(const QString& path, int formatIndex, QString* written = nullptr);
    void OnCopyToClipboard();
    void ClearGuides();

    // ---------------------------------------------------------------- save rules
    // Extension of the file name (not of dotted folders), without the dot; empty when none.
    static QString FileExtension(const QString& path);
    // Format index 2..10 of an extension (compared case-insensitively), 0 when it is not one of the nine.
    static int FormatIndexOfExtension(const QString& ext);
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
    using WriterFn = std::function<int(const class Bitmap&, const std::string& path, int code, int bits, int quality)>;
    static WriterFn s_writer;

    // ---------------------------------------------------------------- commands
    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;
    bool HasCommandHandler(UINT id) const override;

    CPaintImage* m_pImage = nullptr;
    GuideList m_guidesHorz;
    GuideList m_guidesVert;
    // The guide picked by the last right-click on a ruler (index into its list, -1 none).
    int m_posSelectedGuide = -1;

    CDocManager* m_pManager = nullptr;

signals:
    void titleChanged();
    void modifiedChanged(bool modified);

private:
    QString m_strPathName;
    QString m_strTitle;
    BOOL m_bModified = FALSE;
};
