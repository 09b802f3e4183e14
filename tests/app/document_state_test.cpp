// The document's modified state, the close and quit questions, Save As and
// the files a save leaves behind.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

#include <deque>
#include <sys/stat.h>

#include "app/child_frame.h"
#include "app/shell_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/atomic_file.h"
#include "platform/codecs.h"
#include "platform/printer_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "../file_contents.h"

namespace {

// Answers the message boxes from a script and remembers what they said.
class ScriptedSink : public MessageSink {
public:
    // Each message is recorded before it is answered, so a test can count even those it did not
    // expect. Answers are used up from the front; once they run out the reply is IDCANCEL, so an
    // unplanned question stops the action instead of going on.
    int Show(const std::string& text, const std::string&, UINT type) override
    {
        texts.push_back(text);
        types.push_back(type);
        if (answers.empty())
            return IDCANCEL;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<std::string> texts;
    std::vector<UINT> types;
};

// Keeps the permission bits and drops the file type. A file that can't be read with stat gives 0,
// which matches none of the modes the tests expect, so a missing file fails the comparison.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toStdString().c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
}

class DocumentStateTest : public ShellTest {
protected:
    // The script goes in after the base fixture's own set-up and comes out before its tear-down,
    // in reverse order.
    void SetUp() override
    {
        ShellTest::SetUp();
        scripted = std::make_unique<ScopedMessageSink>(&script);
    }
    void TearDown() override
    {
        scripted.reset();
        ShellTest::TearDown();
    }

    // A photo file on disk (a saved 6 x 4 image) and its document, unmodified.
    CPaintDoc* OpenPhoto(const QString& name)
    {
        CPaintImage image;
        EXPECT_TRUE(image.Create(6, 4, 0, 2));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // can't be used in a function that returns a pointer. A failure here therefore doesn't
        // stop the helper; callers check the document themselves.
        EXPECT_EQ(SaveBitmapFile(Path(name).toStdString(), image.m_bmpDisplay, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
        CPaintDoc* doc = theApp.EnsureDocManager()->OpenDocumentFile(Path(name));
        EXPECT_NE(doc, nullptr);
        return doc;
    }

    // Pending events are handled first, so window changes from a document just opened are
    // delivered before the command picks its target.
    bool Run(UINT id)
    {
        QCoreApplication::processEvents();
        return frame->Commands()->Execute(id);
    }

    // Finds the window by its document, whichever one is active. The result is null when no window
    // shows the document, and callers use it unchecked, so pass only a document that is open.
    CChildFrame* FrameOf(CPaintDoc* doc)
    {
        for (QMdiSubWindow* w : frame->findChildren<QMdiSubWindow*>())
            if (auto* c = dynamic_cast<CChildFrame*>(w); c && c->GetDocument() == doc)
                return c;
        return nullptr;
    }

    // processEvents alone doesn't deliver deleteLater requests, so those are sent explicitly
    // first, for all objects. Pointers to closed documents or windows must not be used after this.
    void Settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Searches everything said since the texts were last cleared, failure messages included, so
    // clear them between steps.
    bool AskedAbout(const QString& name) const
    {
        for (const std::string& t : script.texts)
            if (QString::fromStdString(t).contains(name))
                return true;
        return false;
    }

    // Declared before the guard that holds its address: members are destroyed in reverse order, so
    // the guard goes first.
    ScriptedSink script;
    std::unique_ptr<ScopedMessageSink> scripted;
};

} // namespace

TEST_F(DocumentStateTest, ModifiedFollowsEditsUndoRedoAndSave)
{
    MakeFrame();
    frame->show();
    CPaintDoc* doc = OpenPhoto("photo.jpg");
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified()) << "a file just opened is unchanged";

    ASSERT_TRUE(Run(ID_COLOR_INVERT));
    EXPECT_TRUE(doc->IsModified()) << "a filter";
    doc->OnFileSave();
    EXPECT_FALSE(doc->IsModified()) << "saved";

    // Undoing past a save makes the document differ from its file again, so it counts as a change.
    // The save that follows clears the flag, so that the redo has to set it by itself.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_TRUE(doc->IsModified()) << "undo";
    doc->OnFileSave();
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_TRUE(doc->IsModified()) << "redo";

    // Any history step, whoever records it, counts.
    doc->OnFileSave();
    // Called directly, without a menu command, to show that recording the step is enough to mark
    // the document.
    SaveUndoMask(doc->GetImage(), UNDO_SELECT_ALL);
    EXPECT_TRUE(doc->IsModified());

}

TEST_F(DocumentStateTest, NewUntouchedImageClosesWithoutAQuestion)
{
    MakeFrame();
    theApp.OnFileNew();
    CPaintDoc* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    // With no scripted answers a question would be answered IDCANCEL and the document would stay
    // open, so the two checks below back each other up.
    FrameOf(doc)->close();
    Settle();
    EXPECT_TRUE(script.texts.empty());
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
}

// Quit with an untouched new image, an edited photo and an unedited one asks
// about the edited photo only; cancel keeps everything, a failed save too.
TEST_F(DocumentStateTest, QuitAsksForExactlyTheModifiedDocuments)
{
    MakeFrame();
    frame->show();
    theApp.OnFileNew();
    CPaintDoc* untouched = frame->GetActiveDocument();
    CPaintDoc* clean = OpenPhoto("clean.jpg");
    CPaintDoc* edited = OpenPhoto("edited.jpg");
    ASSERT_TRUE(untouched && clean && edited);
    const QString untouchedTitle = untouched->GetTitle(); // the last step deletes the documents
    ASSERT_TRUE(Run(ID_COLOR_INVERT));
    ASSERT_TRUE(edited->IsModified());

    // One attempt to quit: the replies in the order they are used up, whether the writer is made
    // to fail, and whether the frame should accept the close.
    struct Step {
        std::deque<int> answers;
        bool writerFails;
        bool closes;
    };
    // The order matters: the documents are shared by all steps, so the one that closes them must
    // be last. In the second step IDYES answers the question and IDOK the failure message, which
    // makes two texts.
    const Step steps[] = {
        {{IDCANCEL}, false, false},
        {{IDYES, IDOK}, true, false}, // the save fails and says so: nothing closes
        {{IDNO}, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answers.front());
        script.texts.clear();
        script.types.clear();
        script.answers = s.answers;
        if (s.writerFails)
            CPaintDoc::s_writer = [](const Bitmap&, AtomicFile&, AtomicFile&, int, int, int) { return -1; };
        else
            CPaintDoc::s_writer = savedWriter;
        // A new event for each step, since its accepted flag is the result. sendEvent delivers it
        // at once, so the flag can be read afterwards.
        QCloseEvent e;
        QCoreApplication::sendEvent(frame, &e);
        Settle();
        EXPECT_EQ(e.isAccepted(), s.closes);
        ASSERT_FALSE(script.texts.empty());
        EXPECT_TRUE(AskedAbout(QStringLiteral("edited.jpg")));
        // The low four bits hold the button set; the mask drops icon and default-button bits. For
        // example, 0x33 (warning icon with Yes, No, Cancel) gives 3, which is MB_YESNOCANCEL.
        EXPECT_EQ(script.types[0] & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_FALSE(AskedAbout(QStringLiteral("clean.jpg")));
        EXPECT_FALSE(AskedAbout(untouchedTitle));
        EXPECT_EQ(script.texts.size(), s.writerFails ? 2u : 1u) << "one question, plus the failure";
        // The edited document may be looked at only while it is still open; after the closing step
        // its pointer is dangling.
        if (!s.closes) {
            EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 3u);
            EXPECT_TRUE(edited->IsModified());
        }
    }
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    DeleteFrame();
}

TEST_F(DocumentStateTest, CloseAllAndCtrlWAskAboutModifiedDocuments)
{
    MakeFrame();
    frame->show();
    // The invert command works on the active document, so each photo is edited right after it is
    // opened, before the next one takes its place.
    CPaintDoc* a = OpenPhoto("a.jpg");
    ASSERT_TRUE(Run(ID_COLOR_INVERT));
    CPaintDoc* b = OpenPhoto("b.jpg");
    ASSERT_TRUE(Run(ID_COLOR_INVERT));
    ASSERT_TRUE(a->IsModified() && b->IsModified());

    // Close (Ctrl+W) of the active window, cancelled.
    script.answers = {IDCANCEL};
    ASSERT_TRUE(Run(57602));
    Settle();
    EXPECT_EQ(script.texts.size(), 1u);
    EXPECT_TRUE(AskedAbout(QStringLiteral("b.jpg")));
    EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 2u);

    // Close all: discard a, cancel at b: nothing closes.
    script.texts.clear();
    // IDNO for a doesn't close it on the spot: every question is settled before anything closes,
    // so the cancel at b still keeps both.
    script.answers = {IDNO, IDCANCEL};
    ASSERT_TRUE(Run(ID_WINDOW_CLOSE_ALL));
    Settle();
    EXPECT_EQ(script.texts.size(), 2u);
    EXPECT_EQ(theApp.m_pDocManager->Documents().size(), 2u);

    // Save a, discard b: both close, a is written.
    script.texts.clear();
    script.answers = {IDYES, IDNO};
    // Read before the command runs, as the save replaces the content. The inverted picture must
    // give different bytes.
    const QByteArray before = ReadAll(Path("a.jpg"));
    ASSERT_TRUE(Run(ID_WINDOW_CLOSE_ALL));
    Settle();
    EXPECT_EQ(script.texts.size(), 2u);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    EXPECT_NE(ReadAll(Path("a.jpg")), before);
}

TEST_F(DocumentStateTest, SaveAsRetargetsTheDocumentAndTheNextSave)
{
    MakeFrame();
    frame->show();
    CPaintDoc* doc = OpenPhoto("orig.jpg");
    ASSERT_NE(doc, nullptr);
    const QByteArray original = ReadAll(Path("orig.jpg"));
    ASSERT_TRUE(Run(ID_COLOR_INVERT));

    // The prompt starts from the document's present path. It leaves the filter argument alone, so
    // the .bmp in the returned name is what selects the format.
    CPaintDoc::s_promptSaveName = [&](const QString& initial, int&, bool saveAs) {
        EXPECT_TRUE(saveAs);
        EXPECT_EQ(initial, Path("orig.jpg"));
        return Path("copy.bmp");
    };
    doc->OnFileSaveAs();
    const QString copy = QFileInfo(Path("copy.bmp")).absoluteFilePath();
    EXPECT_TRUE(ReadAll(copy).startsWith("BM"));
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("copy.bmp"));
    EXPECT_TRUE(FrameOf(doc)->windowTitle().startsWith(QStringLiteral("copy.bmp")));
    EXPECT_EQ(theApp.m_pDocManager->RecentFiles().value(0), copy);
    EXPECT_EQ(QString::fromStdString(doc->GetImage()->m_bmpDisplay.GetFileName()), copy) << "status bar";
    EXPECT_FALSE(doc->IsModified());

    // The next edit and Save go to the new file; the original is untouched.
    ASSERT_TRUE(Run(ID_COLOR_INVERT));
    // Returns an empty name, which counts as cancel, so a wrong prompt is reported as a failure.
    CPaintDoc::s_promptSaveName = [](const QString&, int&, bool) {
        ADD_FAILURE() << "Save must not ask";
        return QString();
    };
    const QByteArray firstCopy = ReadAll(copy);
    doc->OnFileSave();
    EXPECT_NE(ReadAll(copy), firstCopy);
    EXPECT_EQ(ReadAll(Path("orig.jpg")), original);
    EXPECT_TRUE(script.texts.empty());
}

TEST_F(DocumentStateTest, ForeignExtensionIsRefusedAndAskedAgain)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    // The names the user types, in order: one the program can't write, then another spelling of
    // the JPEG extension. When they run out the prompt returns an empty name, which ends the
    // asking.
    std::deque<QString> names = {Path("x.png"), Path("x.jpeg")};
    QStringList initials;
    CPaintDoc::s_promptSaveName = [&](const QString& initial, int&, bool) {
        initials << initial;
        if (names.empty())
            return QString();
        const QString n = names.front();
        names.pop_front();
        return n;
    };
    script.answers = {IDOK};
    doc->OnFileSaveAs();
    ASSERT_EQ(script.texts.size(), 1u);
    const QString told = QString::fromStdString(script.texts[0]);
    EXPECT_TRUE(told.contains(QStringLiteral("x.png")));
    for (const char* f : {"JPG", "BMP", "PSD", "TIF", "CUT", "PCT", "SGI", "WPG", "PCX"})
        EXPECT_TRUE(told.contains(QLatin1String(f))) << f;
    // value(1) gives an empty string when there was no second prompt, so the check fails rather
    // than reading past the list.
    EXPECT_EQ(initials.value(1), Path("x.png")) << "asked again with the name typed";
    EXPECT_FALSE(QFileInfo::exists(Path("x.png")));
    // A foreign extension must not be treated as a missing one and have .jpg added to it.
    EXPECT_FALSE(QFileInfo::exists(Path("x.png.jpg")));
    EXPECT_TRUE(ReadAll(Path("x.jpeg")).startsWith("\xff\xd8"));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(Path("x.jpeg")).absoluteFilePath());

    // Save of an untitled document refuses the same way; cancel then stops.
    CPaintDoc* other = NewBlankDocument();
    // The prompt holds this list by reference, so refilling it is enough. y.gif is refused with
    // one message, then the empty list cancels the second prompt.
    names = {Path("y.gif")};
    script.texts.clear();
    script.answers = {IDOK};
    other->OnFileSave();
    EXPECT_EQ(script.texts.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(Path("y.gif")));
    EXPECT_FALSE(QFileInfo::exists(Path("y.gif.jpg")));
    EXPECT_TRUE(other->IsModified());
}

TEST_F(DocumentStateTest, SavedFilesGetTheUsualModeOrKeepTheirOwn)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    // The umask belongs to the whole process, so the old one is kept and put back at the end. With
    // 022 a new file gets 0666 less 022, which is 0644.
    const mode_t oldMask = ::umask(022);
    struct Case {
        const char* name;
        int existingMode; // -1: a new file
        mode_t expected;
    };
    const Case cases[] = {
        {"new.jpg", -1, 0644},
        {"shared.jpg", 0644, 0644},
        {"group.bmp", 0640, 0640},
        {"private.tif", 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        if (c.existingMode >= 0) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
            f.close();
            // Set explicitly, because the mode a file is created with depends on the umask. 0600
            // and 0640 differ from what a new file would get, so they show that the old mode is
            // carried over.
            ASSERT_EQ(::chmod(path.toStdString().c_str(), mode_t(c.existingMode)), 0);
        }
        EXPECT_TRUE(doc->SaveImageAs(path, CPaintDoc::FormatIndexOfPath(path)));
        EXPECT_EQ(ModeOf(path), c.expected);
        EXPECT_NE(ReadAll(path), QByteArray("old"));
    }
    ::umask(077);
    // Index 2 is JPEG. With umask 077 the new file's 0666 becomes 0600.
    EXPECT_TRUE(doc->SaveImageAs(Path("strict.jpg"), 2));
    EXPECT_EQ(ModeOf(Path("strict.jpg")), mode_t(0600)) << "the umask decides for a new file";
    ::umask(oldMask);
    // Listing with and without hidden files must give the same count, so a leftover dot file would
    // show up as a difference.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), QDir(dir.path()).entryList(QDir::Files).size())
        << "no temporary file left";
}

TEST_F(DocumentStateTest, HistoryDepthSettingCountsForEveryImageAtEachStep)
{
    CPaintDoc* a = NewBlankDocument();
    CPaintDoc* b = NewBlankDocument();
    ASSERT_TRUE(a && b);
    for (CPaintDoc* d : {a, b})
        d->GetImage()->StartHistory(UNDO_NEW_IMAGE);
    theApp.m_settings.m_nHistory = 3;
    // Steps alternate between the two images, so each must be trimmed on its own. Of six steps
    // three remain, and with the starting state that makes four entries.
    for (int i = 0; i < 6; ++i)
        for (CPaintDoc* d : {a, b})
            SaveUndoRect(d->GetImage(), 0, 0, 1, 1, UNDO_FILTER_BLUR);
    for (CPaintDoc* d : {a, b})
        EXPECT_EQ(d->GetImage()->m_undoList.size(), 4u) << "3 undos kept";

    theApp.m_settings.m_nHistory = 0; // keeps every step from now on
    for (int i = 0; i < 30; ++i)
        SaveUndoRect(a->GetImage(), 0, 0, 1, 1, UNDO_FILTER_BLUR);
    // The 4 entries left from before plus 30 new ones: nothing is trimmed while the setting is 0.
    EXPECT_EQ(a->GetImage()->m_undoList.size(), 34u);
    // The settings live in the global application object, so a depth is set again for whatever
    // runs next.
    theApp.m_settings.m_nHistory = 20;
}

TEST_F(DocumentStateTest, PrintingUsesThePrinterSetUp)
{
    theApp.runPageSetup = [](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    theApp.OnFilePrintSetup();
    EXPECT_EQ(AppPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    // The address is kept to check that the second set-up is handed the same object, and so keeps
    // the landscape choice that printing reads.
    QPrinter* first = &AppPrinter();
    theApp.runPageSetup = [first](QPrinter& printer) {
        EXPECT_EQ(&printer, first) << "one printer for set-up and print";
        return false;
    };
    theApp.OnFilePrintSetup();
    // The hook is held by the global application object and would otherwise outlast this test.
    theApp.runPageSetup = nullptr;
}
