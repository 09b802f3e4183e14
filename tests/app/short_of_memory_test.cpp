// Short of memory, opening a picture and pasting one say so in the program's
// out-of-memory message: never an error code that blames a good file, never
// silence. Nothing opens half made, and the same step succeeds once there
// is room again.
//
// This program's operator new can be told to fail (the n-th allocation, or
// every block from a size up).
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/browser_bar.h"
#include "app/child_frame.h"
#include "app/thumb_view_wnd.h"
#include "app/doc_image_io.h"
#include "platform/user_file_reads_qt.h"
#include "image/paint_image.h"
#include "platform/clipboard.h"
#include "platform/codecs.h"
#include "platform/parallel_rows.h"
#include "platform/string_table.h"
#include "platform/thread_memory.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "menu_item.h"
#include "shell_fixture.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"
#include "../out_of_memory.h"
#include "../platform/child_test.h"

namespace {

using out_of_memory::FailAllocation;
using out_of_memory::RefuseBlocksFrom;

// Sides of the test picture: its 24-bit pixels (120 KB) are the largest block an open or a paste makes.
constexpr int kW = 200, kH = 200;
constexpr std::size_t kPictureBytes = std::size_t(kW) * kH * 3;

class ShortOfMemoryTest : public ShellTest {
protected:
    static std::string OutOfMemoryText() { return ::OutOfMemoryText(false); }

    static Bitmap Picture()
    {
        Bitmap bmp;
        EXPECT_EQ(bmp.Create(kW, kH, 24), BITMAP_SUCCESS);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                bmp.PutPixelColor(y, x, RGB(x, y, (x + y) & 0xFF));
        return bmp;
    }

    // The picture in a file of each kind the program decodes itself or
    // through its libraries (ImageMagick's for PCX, PSD, PICT).
    std::vector<std::string> PictureFiles()
    {
        const Bitmap bmp = Picture();
        const struct {
            const char* name;
            int format;
            int bits;
        } kinds[] = {
            {"p.bmp", FILE_BMP, 24}, {"p.jpg", FILE_JPEG, 24}, {"p.tif", FILE_TIF, 24}, {"p.cut", FILE_CUT, 8},
            {"p.wpg", FILE_WPG, 8},  {"p.pcx", FILE_PCX, 24},  {"p.psd", FILE_PSD, 24}, {"p.sgi", FILE_SGI, 24},
            {"p.pct", FILE_PCT, 24},
        };
        std::vector<std::string> paths;
        for (const auto& k : kinds) {
            paths.push_back(Path(k.name).toStdString());
            EXPECT_EQ(SaveBitmapFile(paths.back(), bmp, k.format, k.bits, 30), BITMAP_SUCCESS) << k.name;
        }
        // (Files the program opens but does not save.)
        const crafted::Bytes png = crafted::Png(kW, kH, 8, 2, std::size_t(kH) * (1 + kW * 3));
        const crafted::Bytes tga = crafted::Tga(
            crafted::TgaShape{}, kW, kH, [](std::uint64_t i, std::uint8_t* p) { p[0] = p[1] = p[2] = std::uint8_t(i); },
            [](unsigned, std::uint8_t*) {});
        for (const auto& [name, bytes] : {std::pair{"p.png", &png}, std::pair{"p.tga", &tga}}) {
            paths.push_back(Path(name).toStdString());
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        }
        return paths;
    }

    std::size_t DocumentCount() const { return theApp.m_pDocManager ? theApp.m_pDocManager->Documents().size() : 0; }

    bool Run(UINT id) { return RunMenuItem(*frame, id); }

    // Save As chooses target from now on.
    static void ChooseSaveTarget(const QString& target)
    {
        CPaintDoc::s_promptSaveName = [target](const QString&, int&, bool) { return target; };
    }
};

// Every file of a folder, hidden ones too.
QStringList FolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Save As's formats, by the extension that picks each.
const char* const kSaveExtensions[] = {"jpg", "bmp", "psd", "tif", "cut", "pct", "sgi", "wpg", "pcx"};

using child_test::kCeilingApplies;

} // namespace

// Every way of opening a file (the Open command; recent files, files dropped
// on the frame and the browser's double-click, which all open through the
// document manager) and every file kind: no room for the picture is said
// as such, and the file opens once there is room.
TEST_F(ShortOfMemoryTest, OpeningAPictureWithoutRoomSaysOutOfMemory)
{
    MakeFrame();
    const std::vector<std::string> files = PictureFiles();
    for (const bool viaCommand : {true, false}) {
        for (const std::string& file : files) {
            SCOPED_TRACE(file + (viaCommand ? " through the Open command" : " through the document manager"));
            const QString path = QString::fromStdString(file);
            const auto open = [&] {
                if (!viaCommand) {
                    theApp.m_pDocManager->OpenDocumentFile(path);
                    return;
                }
                theApp.promptOpen = [path] { return path; };
                ASSERT_TRUE(theApp.OnCommand(ID_FILE_OPEN));
                theApp.promptOpen = nullptr;
            };
            const std::size_t before = DocumentCount();
            {
                RefuseBlocksFrom refuse(kPictureBytes / 2);
                open();
                EXPECT_TRUE(refuse.Failed());
            }
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{OutOfMemoryText()});
            EXPECT_EQ(DocumentCount(), before) << "nothing opens half made";

            open();
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
            ASSERT_EQ(DocumentCount(), before + 1);
            CPaintDoc* doc = theApp.m_pDocManager->Documents().back();
            EXPECT_EQ(doc->GetImage()->m_nWidth, kW);
            ASSERT_NE(frame->MDIGetActive(), nullptr);
            frame->MDIGetActive()->close(); // unchanged: closes without a question
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(DocumentCount(), before);
        }
    }
}

// Each allocation of opening a file refused in turn (the document, the
// decode on its thread, the first history step): the document opens, or
// nothing opens and the user reads out of memory, and nothing else.
TEST_F(ShortOfMemoryTest, EveryRefusedAllocationOfAnOpenIsNamed)
{
    CDocManager* mgr = theApp.EnsureDocManager(); // no frame: the walk stops short of the windows
    // Nor does a decode slowed by a busy machine bring up the progress window:
    // a refusal inside the toolkit's own objects is not survivable.
    const std::chrono::milliseconds delay = SetUserFileReadProgressDelay(std::chrono::hours(1));
    struct Restore {
        std::chrono::milliseconds delay;
        ~Restore() { SetUserFileReadProgressDelay(delay); }
    } restore{delay};
    for (const std::string& file : PictureFiles()) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString(file);
        long n = 0;
        for (;; ++n) {
            CPaintDoc* doc = nullptr;
            bool failed = false;
            {
                FailAllocation fail(n);
                try {
                    doc = mgr->OpenDocumentFile(path);
                } catch (const std::bad_alloc&) {
                    ADD_FAILURE() << "the refusal of allocation " << n << " escaped the open";
                }
                failed = fail.Failed();
            }
            const std::vector<std::string> shown = TakeMessages();
            if (doc) {
                EXPECT_EQ(shown, std::vector<std::string>{}) << n;
                EXPECT_EQ(doc->GetImage()->CheckInvariants(), "") << n;
                mgr->RemoveDocument(doc);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                EXPECT_TRUE(failed) << n;
                EXPECT_EQ(shown, std::vector<std::string>{OutOfMemoryText()}) << n;
                EXPECT_TRUE(mgr->Documents().empty()) << n;
            }
            if (!failed || n > 50000)
                break;
        }
        EXPECT_TRUE(n > 0 && n <= 50000) << "never completed";
    }
}

// Every paste: as a new window from the program's clipboard (Ctrl+V), from
// the system clipboard (Ctrl+Shift+V) and into the current window (Ctrl+E).
// Without room for the picture the user reads out of memory, no window
// opens and the open picture stays as it was; with room the paste is made.
TEST_F(ShortOfMemoryTest, APasteWithoutRoomSaysOutOfMemory)
{
    MakeFrame();
    CPaintDoc* first = NewBlankDocument(8, 6);
    ASSERT_NE(first, nullptr);
    const Bitmap picture = Picture();
    frame->SetClipContent(picture, std::vector<BYTE>(kPictureBytes / 3, 255).data(), 24, 4);
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(picture.ConvertToDIB(dib), BITMAP_SUCCESS);
    ASSERT_TRUE(TheSystemClipboard().PutDib(dib));
    const struct {
        const char* what;
        UINT id;
        bool newWindow;
    } pastes[] = {
        {"Ctrl+V, as a new window", ID_EDIT_PASTE_NEW, true},
        {"Ctrl+Shift+V, from the system clipboard", ID_EDIT_PASTE_FROM_CLIPBOARD, true},
        {"Ctrl+E, into the current window", ID_EDIT_PASTE_INTO, false},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(frame->GetActiveDocument(), first);
        CPaintImage& image = *first->GetImage();
        const Bitmap display = image.m_bmpDisplay;
        const std::vector<int> history = image.GetHistoryCodes();
        const std::size_t before = DocumentCount();
        {
            RefuseBlocksFrom refuse(kPictureBytes / 2);
            ASSERT_TRUE(Run(p.id));
            EXPECT_TRUE(refuse.Failed());
        }
        // Into the open picture, which is left as it was; a new window has no picture to speak of.
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{::OutOfMemoryText(!p.newWindow)});
        EXPECT_EQ(DocumentCount(), before);
        EXPECT_TRUE(image.m_bmpDisplay == display);
        EXPECT_EQ(image.GetHistoryCodes(), history);
        EXPECT_FALSE(image.HasFloatingSelection());

        // The clipboards still hold the picture: with room the paste is made.
        ASSERT_TRUE(Run(p.id));
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
        if (p.newWindow) {
            ASSERT_EQ(DocumentCount(), before + 1);
            EXPECT_EQ(theApp.m_pDocManager->Documents().back()->GetImage()->m_nWidth, kW);
            sink.answer = IDNO; // closed without saving
            frame->MDIGetActive()->close();
            sink.answer = IDOK;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TakeMessages();
            ASSERT_EQ(DocumentCount(), before);
        } else {
            EXPECT_TRUE(image.HasFloatingSelection());
        }
    }
}

// Copy refused for memory says so, and once there is room it is made
// without a word.
TEST_F(ShortOfMemoryTest, ACopyWithoutRoomSaysOutOfMemory)
{
    MakeFrame();
    CPaintDoc* doc = NewBlankDocument(kW, kH);
    ASSERT_NE(doc, nullptr);
    doc->GetImage()->m_bmpDisplay = Picture();
    doc->GetImage()->m_bmpBase = doc->GetImage()->m_bmpDisplay;
    std::vector<std::vector<std::string>> said;
    // (The system clipboard's copy takes its picture where this program's
    // operator new is not asked: its refusal is shown under a ceiling below.)
    for (const UINT id : {ID_EDIT_COPY}) {
        SCOPED_TRACE(testing::Message() << "command " << id);
        TakeMessages();
        {
            RefuseBlocksFrom refuse(kPictureBytes / 4);
            ASSERT_TRUE(Run(id));
            EXPECT_TRUE(refuse.Failed());
        }
        said.push_back(TakeMessages());
        ASSERT_TRUE(Run(id));
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    }
    EXPECT_EQ(said[0], std::vector<std::string>{::OutOfMemoryText(true)});
}

// Run by the test below only, in a process of its own: 편집 > 클립보드로 복사
// (PAINT_CLIP_COMMAND "system") or 복사 ("copy") of a 24-megapixel picture
// with PAINT_CLIP_HEADROOM tenths of the picture's bytes of address space left.
TEST_F(ShortOfMemoryTest, DISABLED_CopyToClipboardUnderACeiling)
{
    const char* headroom = std::getenv("PAINT_CLIP_HEADROOM");
    const char* result = std::getenv("PAINT_CLIP_RESULT");
    const char* command = std::getenv("PAINT_CLIP_COMMAND");
    ASSERT_TRUE(headroom && result && command);
    const bool system = std::string(command) == "system";
    // Set up as the program's main sets itself up, before the ceiling.
    ShareOneAllocationArena();
    SizeThreadStacks();
    ParallelRows(64, 1 << 20, [](int, int) {});
    MakeFrame();
    constexpr int w = 6000, h = 4000;
    CPaintDoc* doc = NewBlankDocument(w, h);
    ASSERT_NE(doc, nullptr);
    QGuiApplication::clipboard()->clear();
    TakeMessages();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    const rlim_t room = rlim_t(std::atoi(headroom)) * (rlim_t(w) * h * 3) / 10;
    const rlimit limit{rlim_t(child_test::StatusKb("VmSize:")) * 1024 + room, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    const bool offered = Run(system ? ID_EDIT_COPY_TO_CLIPBOARD : ID_EDIT_COPY);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    const QSize copied = system ? QGuiApplication::clipboard()->image().size()
                                : QSize(frame->m_bmpClip.GetWidth(), frame->m_bmpClip.GetHeight());
    std::ofstream out(result);
    out << (offered && copied == QSize(w, h) ? "copied" : "refused") << '\n';
    for (const std::string& text : TakeMessages())
        out << text << '\n';
}

// The copy to the system clipboard takes one copy of the picture: with room
// for one and a half it is made; with room for half of one the user reads the
// out-of-memory message (the image unchanged), never that the clipboard
// would not take it, and in the words the program's own Copy uses.
TEST_F(ShortOfMemoryTest, CopyToClipboardTakesOneCopyAndSaysOutOfMemoryWithout)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    const std::string result = Path(QStringLiteral("clip-result")).toStdString();
    const struct {
        const char* command;
        const char* tenths;
        const char* outcome;
        std::vector<std::string> shown;
    } rows[] = {
        {"system", "15", "copied", {}},
        {"system", "5", "refused", {::OutOfMemoryText(true)}},
        {"copy", "5", "refused", {::OutOfMemoryText(true)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.command << " " << row.tenths);
        std::remove(result.c_str());
        ASSERT_TRUE(child_test::Run("ShortOfMemoryTest.DISABLED_CopyToClipboardUnderACeiling",
                                    {std::string("PAINT_CLIP_HEADROOM=") + row.tenths, "PAINT_CLIP_RESULT=" + result,
                                     std::string("PAINT_CLIP_COMMAND=") + row.command},
                                    {"PAINT_CLIP_"}))
            << "the child ended before it wrote what came of the copy";
        std::ifstream in(result);
        std::string outcome, text;
        std::getline(in, outcome);
        for (std::string line; std::getline(in, line);)
            text += (text.empty() ? "" : "\n") + line;
        EXPECT_EQ(outcome, row.outcome);
        std::string expected;
        for (const std::string& t : row.shown)
            expected += t;
        EXPECT_EQ(text, expected);
    }
}

// The browser whose workers are refused every block: the user reads that
// memory ran out, once (not once a folder or a cell); with memory back the
// folder's thumbnails come without a word.
TEST_F(ShortOfMemoryTest, ABrowserWhoseWorkersAreRefusedMemorySaysSoOnce)
{
    const std::filesystem::path dir = scratch::Folder() / "browse-short";
    std::filesystem::create_directories(dir);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_EQ(SaveBitmapFile((dir / name).string(), Picture(), FILE_BMP, 24, 0), BITMAP_SUCCESS);
    TakeMessages();
    CDlgBrowserPane pane;
    pane.resize(600, 300);
    CThumbViewWnd* grid = pane.Grid();
    const QString folder = QString::fromStdString(dir.string());
    {
        // The listing's worker refused: an empty grid, and the user is told.
        FailAllocation refuse(0, "paint-list");
        out_of_memory::refuseOnceFailed = true;
        pane.show();
        ASSERT_TRUE(pane.LoadFolder(folder));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.IsListing() && !sink.entries.empty(); }, 20000));
        QCoreApplication::processEvents();
        out_of_memory::refuseOnceFailed = false;
        EXPECT_EQ(grid->GetCount(), 0);
    }
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{OutOfMemoryText()});
    {
        FailAllocation refuse(0, "paint-thumb"); // the thumbnails' workers, every block from the first
        out_of_memory::refuseOnceFailed = true;
        ASSERT_TRUE(pane.LoadFolder(folder));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.IsListing(); }, 20000));
        ASSERT_EQ(grid->GetCount(), 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->IsLoading(); }, 20000)) << "every cell is given up";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sink.entries.empty(); }, 20000));
        QCoreApplication::processEvents();
        out_of_memory::refuseOnceFailed = false;
        EXPECT_TRUE(refuse.Failed());
    }
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{OutOfMemoryText()});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(grid->m_thumbs[i].isNull());
    ASSERT_TRUE(pane.LoadFolder(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.IsListing() && !grid->IsLoading(); }, 20000));
    ASSERT_EQ(grid->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(grid->m_thumbs[i].isNull()) << i;
    QCoreApplication::processEvents();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

// Every menu command on an open picture, with and without a selection, with
// every block of a quarter of the picture refused: each is done, or the user
// reads that memory ran out and that the image did not change, and the
// picture and its History are as they were. Dialogs are taken as they open.
TEST_F(ShortOfMemoryTest, EveryMenuCommandIsDoneOrSaysOutOfMemory)
{
    MakeFrame();
    frame->resize(1000, 760);
    frame->show();
    // A dialog that stays open after its OK (it said why) is cancelled.
    QTimer accepter;
    QPointer<QDialog> accepted;
    QObject::connect(&accepter, &QTimer::timeout, [&accepted] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (d == accepted) {
            d->reject();
            return;
        }
        accepted = d;
        d->accept();
    });
    accepter.start(5);
    sink.entries.reserve(4096); // the recorder itself asks for no memory while it is refused
    const Bitmap picture = Picture();
    const std::string refusedText = ::OutOfMemoryText(true);
    const std::string generalText = ::OutOfMemoryText(false);
    int told = 0;
    for (const bool selectAll : {false, true}) {
        for (const UINT id : DocumentMenuCommands()) {
            SCOPED_TRACE(testing::Message() << "command " << id << (selectAll ? " with all selected" : ""));
            // A fresh picture each time: a command may have resized or closed the last.
            for (CPaintDoc* doc : theApp.EnsureDocManager()->Documents())
                doc->SetModifiedFlag(FALSE);
            frame->Commands()->Execute(ID_WINDOW_CLOSE_ALL);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(DocumentCount(), 0u);
            CPaintDoc* doc = NewBlankDocument(kW, kH);
            ASSERT_NE(doc, nullptr);
            CPaintImage& image = *doc->GetImage();
            image.m_bmpDisplay = picture;
            image.m_bmpBase = picture;
            if (selectAll) {
                ASSERT_TRUE(Run(ID_SELECT_ALL));
            }
            QCoreApplication::processEvents();
            TakeMessages();
            const Bitmap display = image.m_bmpDisplay;
            const std::vector<int> history = image.GetHistoryCodes();
            const int row = image.m_nHistoryIndex;
            const std::size_t documents = DocumentCount();
            bool refused = false, offered = false;
            {
                RefuseBlocksFrom refuse(kPictureBytes / 4);
                offered = Run(id);
                refused = refuse.Failed();
            }
            if (!offered)
                continue; // not on offer in this state
            QCoreApplication::processEvents();
            const std::vector<std::string> shown = TakeMessages();
            const bool saidRefused = std::find(shown.begin(), shown.end(), refusedText) != shown.end()
                                     || std::find(shown.begin(), shown.end(), generalText) != shown.end();
            const std::vector<CPaintDoc*>& open = theApp.m_pDocManager->Documents();
            if (std::find(open.begin(), open.end(), doc) == open.end())
                continue; // the command closed the picture
            EXPECT_EQ(image.CheckInvariants(), "");
            if (saidRefused) {
                ++told;
                EXPECT_TRUE(image.m_bmpDisplay == display) << "told unchanged, but the picture changed";
                EXPECT_EQ(image.GetHistoryCodes(), history);
                EXPECT_EQ(image.m_nHistoryIndex, row);
            } else if (refused && image.GetHistoryCodes() == history && DocumentCount() == documents) {
                // Refused in words of its own (no room for a new picture, the
                // clipboard): the picture is as it was all the same.
                EXPECT_FALSE(shown.empty()) << "memory was refused and nothing was done, but nothing was said";
                EXPECT_TRUE(image.m_bmpDisplay == display);
            }
        }
    }
    EXPECT_GT(told, 20) << "commands that said so";
}

// Every save format, every allocation of a Save As of a changed picture
// refused in turn: the user reads out of memory (never the disk), the
// picture keeps its changed mark and the folder is as it was; once nothing
// is refused the file is written. The picture is small, so that a walk
// through each of the hundreds of allocations of the 8-bit formats' colour
// reduction stays short, and has more colours than they hold, so that the
// reduction runs.
TEST_F(ShortOfMemoryTest, EverySaveRefusedForMemorySaysSoAndKeepsTheChange)
{
    Bitmap small;
    ASSERT_EQ(small.Create(64, 64, 24), BITMAP_SUCCESS);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            small.PutPixelColor(y, x, RGB(x * 4, y * 4, (x + y) * 2));
    const std::string file = Path(QStringLiteral("small.bmp")).toStdString();
    ASSERT_EQ(SaveBitmapFile(file, small, FILE_BMP, 24, 0), BITMAP_SUCCESS);
    CDocManager* mgr = theApp.EnsureDocManager();
    CPaintDoc* doc = mgr->OpenDocumentFile(QString::fromStdString(file));
    ASSERT_NE(doc, nullptr);
    const QString folder = Path(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Nor does a save slowed by a busy machine bring up the progress window
    // (a refusal inside the toolkit's own objects is not survivable).
    const std::chrono::milliseconds delay = SetUserFileReadProgressDelay(std::chrono::hours(1));
    struct Restore {
        std::chrono::milliseconds delay;
        ~Restore() { SetUserFileReadProgressDelay(delay); }
    } restore{delay};
    for (const char* ext : kSaveExtensions) {
        SCOPED_TRACE(ext);
        const QString target = folder + QStringLiteral("/x.") + QLatin1String(ext);
        ChooseSaveTarget(target);
        long n = 0;
        for (;; ++n) {
            doc->SetModifiedFlag(TRUE);
            bool refused = false;
            {
                FailAllocation fail(n);
                try {
                    doc->OnFileSaveAs();
                } catch (const std::bad_alloc&) {
                    ADD_FAILURE() << "the refusal of allocation " << n << " escaped the save";
                }
                refused = fail.Failed();
            }
            const std::vector<std::string> shown = TakeMessages();
            if (QFileInfo::exists(target)) {
                EXPECT_EQ(shown, std::vector<std::string>{}) << n;
                EXPECT_FALSE(doc->IsModified()) << n;
                for (const QString& file : FolderFiles(folder)) // (CUT's palette beside it too)
                    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + file));
            } else {
                EXPECT_TRUE(refused) << n;
                EXPECT_EQ(shown, std::vector<std::string>{OutOfMemoryText()}) << n;
                EXPECT_TRUE(doc->IsModified()) << n;
            }
            EXPECT_EQ(FolderFiles(folder), QStringList{}) << n;
            if (!refused || n > 50000)
                break;
        }
        EXPECT_TRUE(n > 0 && n <= 50000) << "never completed";
    }
    mgr->RemoveDocument(doc);
}

// Run by the test below only, in a process of its own: Save As of a changed
// 24-megapixel picture with little address space left.
TEST_F(ShortOfMemoryTest, DISABLED_SaveAsUnderACeiling)
{
    const char* ext = std::getenv("PAINT_SAVE_EXTENSION");
    const char* result = std::getenv("PAINT_SAVE_RESULT");
    ASSERT_TRUE(ext && result);
    // Set up as the program's main sets itself up, before the ceiling.
    ShareOneAllocationArena();
    ParallelRows(64, 1 << 20, [](int, int) {});
    InitImageCodecs();
    CPaintDoc* doc = NewBlankDocument(6000, 4000);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    const QString folder = Path(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/x.") + QLatin1String(ext);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + (rlim_t(16) << 20);
    const rlimit limit{ceiling, before.rlim_max};
    ChooseSaveTarget(target);
    // A save slowed by a busy machine brings up no progress window: the
    // toolkit cannot draw one without room for its threads. (A process of
    // its own: nothing to restore.)
    SetUserFileReadProgressDelay(std::chrono::hours(1));
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    doc->OnFileSaveAs();
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    const std::vector<std::string> shown = TakeMessages();
    std::ofstream out(result);
    out << (QFileInfo::exists(target) ? "saved" : "refused") << ' ' << (doc->IsModified() ? "changed" : "unchanged")
        << ' ' << FolderFiles(folder).size() << '\n';
    for (const std::string& text : shown)
        out << text << '\n';
}

// The same refused for want of address space, in a process of its own: a
// format that is not written says out of memory, keeps the changed mark
// and leaves the folder as it was; nothing ends the process.
TEST_F(ShortOfMemoryTest, EverySaveUnderAnAddressSpaceCeilingSaysOutOfMemory)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    const std::string result = Path(QStringLiteral("save-result")).toStdString();
    int refusals = 0;
    for (const char* ext : kSaveExtensions) {
        SCOPED_TRACE(ext);
        std::remove(result.c_str());
        ASSERT_TRUE(child_test::Run("ShortOfMemoryTest.DISABLED_SaveAsUnderACeiling",
                                    {std::string("PAINT_SAVE_EXTENSION=") + ext, "PAINT_SAVE_RESULT=" + result},
                                    {"PAINT_SAVE_"}))
            << "the child ended before it wrote what came of the save";
        std::ifstream in(result);
        std::string outcome, mark, rest;
        std::size_t files = 0;
        in >> outcome >> mark >> files;
        std::getline(in, rest);
        std::vector<std::string> shown;
        for (std::string line; std::getline(in, line);)
            shown.push_back(line);
        std::printf("%s: %s\n", ext, outcome.c_str());
        if (outcome == "saved") {
            EXPECT_EQ(mark, "unchanged");
            EXPECT_EQ(files, std::string(ext) == "cut" ? 2u : 1u); // (CUT's palette beside it)
            EXPECT_EQ(shown, std::vector<std::string>{});
            continue;
        }
        ++refusals;
        EXPECT_EQ(outcome, "refused");
        EXPECT_EQ(mark, "changed");
        EXPECT_EQ(files, 0u) << "files left in the folder";
        // (The text is two lines.)
        std::string text;
        for (const std::string& line : shown)
            text += (text.empty() ? "" : "\n") + line;
        EXPECT_EQ(text, OutOfMemoryText());
    }
    EXPECT_GT(refusals, 0) << "no format was refused: the ceiling left room for every save";
}
