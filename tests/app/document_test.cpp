// Document: creation, open, the save rules and the nine save formats.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <sys/stat.h>
#include <iterator>
#include <string>

#include "app/paint_app.h"
#include "image/paint_image.h"
#include "platform/codecs.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/user_path_qt.h"
#include "shell_fixture.h"
#include "../file_contents.h"

namespace {

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

using DocumentTest = ShellTest;

} // namespace

TEST(SaveRules, ExtensionFormatAndTargetName)
{
    struct Case {
        const char* path;
        int index;  // format index of the file name, 0 when not a save format
        int format; // format used for the target name
        const char* target;
    };
    const Case cases[] = {
        {"/d/Photo.BMP", 3, 3, "/d/Photo.BMP"}, // upper case counts
        {"/d/photo.gif", 0, 2, "/d/photo.gif"}, // not one of the nine
        {"/d/photo.png", 0, 2, "/d/photo.png"},
        {"/d/photo", 0, 3, "/d/photo.bmp"},          // BMP filter chosen
        {"/my.pics/pic", 0, 2, "/my.pics/pic.jpg"}, // dotted folder: no extension
        {"pic", 0, 2, "pic.jpg"},
        {"pic.", 0, 2, "pic.jpg"},
        {"/d/a.TiF", 5, 5, "/d/a.TiF"},
        {"/d/a.pcx", 10, 10, "/d/a.pcx"},
        // other names of the JPEG, TIFF and PICT formats
        {"/d/a.jpeg", 2, 2, "/d/a.jpeg"},
        {"/d/a.JPE", 2, 2, "/d/a.JPE"},
        {"/d/a.tiff", 5, 5, "/d/a.tiff"},
        {"/d/a.pict", 7, 7, "/d/a.pict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CPaintDoc::FormatIndexOfPath(QString::fromUtf8(c.path)), c.index);
        EXPECT_EQ(CPaintDoc::TargetName(QString::fromUtf8(c.path), c.format), QString::fromUtf8(c.target));
    }
    EXPECT_EQ(CPaintDoc::TargetName("x", 1), QString());
    EXPECT_EQ(CPaintDoc::TargetName("x", 11), QString());
    EXPECT_EQ(CPaintDoc::PromptName(QStringLiteral("벨루믹스1")), QStringLiteral("벨루믹스1"));
    EXPECT_EQ(CPaintDoc::PromptName(QStringLiteral("my pic#2")), QStringLiteral("my"));
    EXPECT_EQ(CPaintDoc::SaveFilters().size(), 9);
}

// Every name of a format is one name everywhere: the Open dialog lists it
// under its format's type, detection takes it for that format and a save
// under it writes that format (the Open dialog once hid the .pct files Save
// wrote, and .jpeg, .jpe and .tiff).
TEST(SaveRules, EachNameOfAFormatIsListedDetectedAndSavedAsIt)
{
    const struct Case {
        const char* name;
        const char* openType; // the Open dialog's type that lists it
        int format;
        int saveIndex; // 0: not written
    } cases[] = {
        {"a.pct", "Mac PICT", FILE_PCT, 7},   {"a.PICT", "Mac PICT", FILE_PCT, 7},
        {"a.jpeg", "JPEG", FILE_JPEG, 2},     {"a.JPE", "JPEG", FILE_JPEG, 2},
        {"a.jpg", "JPEG", FILE_JPEG, 2},      {"a.tiff", "TIFF FILE", FILE_TIF, 5},
        {"a.Tif", "TIFF FILE", FILE_TIF, 5},  {"a.cut", "Dr. Halo", FILE_CUT, 6},
        {"a.sgi", "SGI", FILE_SGI, 8},        {"a.wpg", "WordPerfect Metafile", FILE_WPG, 9},
        {"a.pcx", "Paintbrush", FILE_PCX, 10}, {"a.bmp", "BMP FILE", FILE_BMP, 3},
        {"a.psd", "PhotoShop FILE", FILE_PSD, 4}, {"a.png", "PNG", FILE_PNG, 0},
        {"a.pntg", "MacPaint", FILE_MAC, 0},  {"a.gif", "GIF FILE", FILE_GIF, 0},
    };
    const QStringList open = CPaintApp::OpenFilters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listing;
        for (const QString& type : open.mid(1))
            if (CPaintApp::MatchesOpenFilter(type, QString::fromLatin1(c.name)))
                listing << type.left(type.indexOf(QStringLiteral(" (")));
        EXPECT_EQ(listing, QStringList{QString::fromLatin1(c.openType)});
        EXPECT_EQ(FormatFromExtension(c.name), c.format);
        EXPECT_EQ(CPaintDoc::FormatIndexOfPath(QString::fromLatin1(c.name)), c.saveIndex);
    }
}

TEST_F(DocumentTest, NewDocumentIsModifiedAndClosingAsks)
{
    CPaintDoc* doc = NewBlankDocument(5, 6);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetImage(), nullptr);
    EXPECT_EQ(doc->GetImage()->m_bmpDisplay.GetWidth(), 5);
    EXPECT_EQ(doc->GetImage()->m_bmpDisplay.GetHeight(), 6);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("벨루믹스1"));
    EXPECT_FALSE(theApp.m_bCreateBlank);

    sink.answer = IDCANCEL;
    EXPECT_FALSE(theApp.m_pDocManager->SaveModified(doc));
    sink.answer = IDNO;
    EXPECT_TRUE(theApp.m_pDocManager->SaveModified(doc));
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_NE(sink.entries[0].text.find("벨루믹스1"), std::string::npos);
    EXPECT_EQ(sink.entries[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
}

TEST_F(DocumentTest, NewCommandUsesTheSettingsAndImageSuppliedMakesNoImage)
{
    theApp.m_settings.m_nImageWidth = 7;
    theApp.m_settings.m_nImageHeight = 9;
    theApp.m_settings.m_nImageKind = 2;
    theApp.m_settings.m_nImageColor = 0;
    CPaintDoc* doc = theApp.EnsureDocManager()->OpenDocumentFile();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetImage(), nullptr);
    EXPECT_EQ(doc->GetImage()->m_bmpDisplay.GetWidth(), 7);
    EXPECT_EQ(doc->GetImage()->m_bmpDisplay.GetPixelColor(0, 0), RGB(255, 255, 255));

    CPaintDoc supplied;
    theApp.m_bImageSupplied = TRUE;
    EXPECT_TRUE(supplied.OnNewDocument());
    EXPECT_EQ(supplied.GetImage(), nullptr);
    EXPECT_FALSE(theApp.m_bImageSupplied);
}

TEST_F(DocumentTest, UndecodableOrEmptyFileOpensNothing)
{
    WriteAll(Path("junk.bmp"), QByteArray("this is not a picture"));
    WriteAll(Path("empty.png"), QByteArray());
    CDocManager* mgr = theApp.EnsureDocManager();
    int created = 0;
    mgr->onDocumentCreated = [&](CPaintDoc*) { ++created; };
    EXPECT_EQ(mgr->OpenDocumentFile(Path("junk.bmp")), nullptr);
    EXPECT_EQ(mgr->OpenDocumentFile(Path("empty.png")), nullptr);
    EXPECT_EQ(mgr->OpenDocumentFile(Path("missing.png")), nullptr);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(mgr->Documents().empty());
    EXPECT_EQ(sink.entries.size(), 3u); // one Korean message each
}

// Save of an untitled document in each of the nine formats: the file gets the
// format's extension, becomes the document's path, and opens again.
TEST_F(DocumentTest, SaveEveryFormatAndOpenAgain)
{
    const QStringList exts = {"jpg", "bmp", "psd", "tif", "cut", "pct", "sgi", "wpg", "pcx"};
    for (int i = 0; i < exts.size(); ++i) {
        SCOPED_TRACE(exts[i].toStdString());
        CPaintDoc* doc = NewBlankDocument(4, 3);
        ASSERT_NE(doc, nullptr);
        const QString base = Path(QStringLiteral("img%1").arg(i));
        QString initial;
        CPaintDoc::s_promptSaveName = [&](const QString& init, int& filter, bool saveAs) {
            EXPECT_FALSE(saveAs);
            initial = init;
            filter = i;
            return base;
        };
        sink.entries.clear();
        const QString title = doc->GetTitle();
        doc->OnFileSave();
        EXPECT_EQ(initial, title); // an untitled document offers its title
        const QString expected = base + QLatin1Char('.') + exts[i];
        ASSERT_TRUE(QFileInfo::exists(expected));
        EXPECT_TRUE(sink.entries.empty());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), expected);
        EXPECT_EQ(doc->GetTitle(), QFileInfo(expected).fileName());
        EXPECT_FALSE(QFileInfo::exists(base)); // no file without the extension

        if (exts[i] == "cut") { // its colours travel in a side file of the same name
            EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("img%1.pal").arg(i))));
        }
        CPaintDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(expected));
        EXPECT_EQ(reopened.GetImage()->m_bmpDisplay.GetWidth(), 4);
        EXPECT_EQ(reopened.GetImage()->m_bmpDisplay.GetHeight(), 3);
    }
}

TEST_F(DocumentTest, SaveKeepsUpperCaseExtensionsAndSendsForeignOnesToTheDialog)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    int prompts = 0;
    CPaintDoc::s_promptSaveName = [&](const QString&, int&, bool) {
        ++prompts;
        return QString();
    };

    // Photo.BMP is saved as BMP under its own name.
    WriteAll(Path("Photo.BMP"), "old");
    doc->SetPathName(Path("Photo.BMP"));
    doc->OnFileSave();
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(ReadAll(Path("Photo.BMP")).startsWith("BM"));
    EXPECT_FALSE(doc->IsModified());

    // photo.gif cannot be written as GIF: the dialog is asked, and after a
    // cancel the file is untouched and the document still modified.
    WriteAll(Path("photo.gif"), "GIF89a-original");
    doc->SetPathName(Path("photo.gif"));
    doc->OnFileSave();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(ReadAll(Path("photo.gif")), QByteArray("GIF89a-original"));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, FailedWriteReportsKeepsModifiedAndLeavesTheOldFile)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    QDir(dir.path()).mkdir("w");
    WriteAll(Path("w/keep.jpg"), "original bytes");
    doc->SetPathName(Path("w/keep.jpg"));
    CPaintDoc::s_writer = [](const Bitmap&, AtomicFile& file, AtomicFile&, int, int, int) {
        const char half[] = "half a file"; // the disk fills up half-way
        file.Write(reinterpret_cast<const std::uint8_t*>(half), sizeof half);
        return -7;
    };
    doc->OnFileSave();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("keep.jpg"), std::string::npos);
    EXPECT_EQ(ReadAll(Path("w/keep.jpg")), QByteArray("original bytes"));
    EXPECT_EQ(QDir(Path("w")).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
}

// A picture wider than a format's file holds (legal in the editor) is not
// saved in it: the message says so and what the format holds, never that
// memory ran short; formats that hold it save it.
TEST_F(DocumentTest, SaveAsOfAPictureTooWideForTheFormatSaysSo)
{
    constexpr int kWide = 70000;
    CPaintDoc* doc = NewBlankDocument(kWide, 8);
    ASSERT_NE(doc, nullptr);
    for (int index = 2; index < 2 + int(CPaintDoc::SaveFilters().size()); ++index) {
        const QString ext = CPaintDoc::ExtensionOfFormat(index);
        SCOPED_TRACE(ext.toStdString());
        const QString target = Path(QStringLiteral("wide.") + ext);
        CPaintDoc::s_promptSaveName = [&](const QString&, int&, bool) { return target; };
        doc->SetModifiedFlag(TRUE);
        TakeMessages();
        doc->OnFileSaveAs();
        const std::vector<std::string> said = TakeMessages();
        const SavedSides largest = LargestSaved(FormatFromExtension(target.toStdString()), 24);
        if (largest.width >= kWide) {
            EXPECT_TRUE(said.empty());
            EXPECT_TRUE(QFileInfo::exists(target));
            EXPECT_FALSE(doc->IsModified());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], LoadQString(IDS_FILE_TOO_LARGE_FOR_FORMAT)
                               .arg(QDir::toNativeSeparators(target))
                               .arg(kWide)
                               .arg(8)
                               .arg(largest.width)
                               .arg(largest.height)
                               .toStdString());
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(doc->IsModified());
    }
}

// The message names a folder whose name is not UTF-8 (그림 in CP949) as the
// write-failure message does, readably.
TEST_F(DocumentTest, TooLargeForTheFormatShowsAFolderNotInUtf8Readably)
{
    const std::string folder = dir.path().toStdString() + "/\xB1\xD7\xB8\xB2_folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    CPaintDoc* doc = NewBlankDocument(70000, 8);
    ASSERT_NE(doc, nullptr);
    CPaintDoc::s_promptSaveName = [&](const QString&, int&, bool) { return UserPathFromBytes(folder + "/wide.jpg"); };
    TakeMessages();
    doc->OnFileSaveAs();
    const std::vector<std::string> said = TakeMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("너무 큽니다"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("/그림_folder/wide.jpg"), std::string::npos) << said[0];
}

TEST_F(DocumentTest, SaveIntoAMissingFolderReportsAndKeepsTheDocument)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    CPaintDoc::s_promptSaveName = [&](const QString&, int& filter, bool) {
        filter = 1;
        return Path("no/such/folder/x");
    };
    doc->OnFileSave();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("x.bmp"), std::string::npos);
}

TEST_F(DocumentTest, SaveAsWritesTheChosenNameInItsCaseAndTakesIt)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    QDir(dir.path()).mkdir("Mixed.Case");
    struct Case {
        QString chosen;
        int filter;
        QString written;
        QByteArray magic;
    };
    const Case cases[] = {
        {Path("Mixed.Case/Photo.BMP"), 0, Path("Mixed.Case/Photo.BMP"), "BM"},
        {Path("Mixed.Case/photo"), 8, Path("Mixed.Case/photo.pcx"), QByteArray("\x0a", 1)},
        {Path("Mixed.Case/shot.JPEG"), 3, Path("Mixed.Case/shot.JPEG"), "\xff\xd8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        CPaintDoc::s_promptSaveName = [&](const QString&, int& filter, bool saveAs) {
            EXPECT_TRUE(saveAs);
            filter = c.filter;
            return c.chosen;
        };
        doc->SetModifiedFlag(TRUE);
        doc->OnFileSaveAs();
        EXPECT_TRUE(ReadAll(c.written).startsWith(c.magic));
        EXPECT_EQ(doc->GetPathName(), c.written);
        EXPECT_EQ(doc->GetTitle(), QFileInfo(c.written).fileName());
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("mixed.case/photo.bmp")));
    EXPECT_TRUE(sink.entries.empty());
}

// A file the dialog could not ask about (the extension the program adds,
// a name that is not UTF-8, which the dialog showed as text) is asked
// about before it is written over; "no" asks for another name.
TEST_F(DocumentTest, AFileTheDialogDidNotSeeIsAskedAboutBeforeItIsReplaced)
{
    struct Case {
        const char* name;
        QString file;     // already there
        QString answered; // what the dialog gives back
        QString shown;    // the name the question gives
    };
    const Case cases[] = {
        {"extension added", Path("old.bmp"), Path("old"), QStringLiteral("old.bmp")},
    };
    for (const Case& c : cases)
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.name) + (answer == IDYES ? ", yes" : ", no"));
            std::ofstream(UserPathBytes(c.file), std::ios::binary | std::ios::trunc) << "old";
            CPaintDoc* doc = NewBlankDocument();
            ASSERT_NE(doc, nullptr);
            doc->SetPathName(c.file);
            int prompts = 0;
            CPaintDoc::s_promptSaveName = [&](const QString&, int& filter, bool) {
                filter = 1; // BMP
                return ++prompts == 1 ? c.answered : QString();
            };
            sink.entries.clear();
            sink.answer = answer;
            doc->SetModifiedFlag(TRUE);
            doc->OnFileSaveAs();
            ASSERT_EQ(sink.entries.size(), 1u);
            EXPECT_NE(sink.entries[0].text.find(c.shown.toStdString()), std::string::npos) << sink.entries[0].text;
            EXPECT_NE(sink.entries[0].text.find("이미 있습니다"), std::string::npos);
            std::ifstream in(UserPathBytes(c.file), std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (answer == IDYES) {
                EXPECT_EQ(prompts, 1);
                EXPECT_EQ(now.substr(0, 2), "BM");
                EXPECT_FALSE(doc->IsModified());
            } else {
                EXPECT_EQ(prompts, 2) << "another name is asked for";
                EXPECT_EQ(now, "old");
                EXPECT_TRUE(doc->IsModified());
            }
        }
    sink.answer = IDOK;
}

TEST_F(DocumentTest, CopyOfAnEmptyPictureSaysSoInKorean)
{
    CPaintDoc* doc = NewBlankDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetImage()->m_bmpDisplay = Bitmap();
    doc->OnCommand(ID_EDIT_COPY_TO_CLIPBOARD);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "이미지를 클립보드에 복사할 수 없습니다.");
}
