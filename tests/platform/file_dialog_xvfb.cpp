// The program's file dialog as a user sees and drives it on a real X server
// under a window manager: what its list shows of each name and in which
// order, its keys, a name typed, a folder or file the user may not read, and
// a row clicked while the name before is still looked at on a slow mount.
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStyledItemDelegate>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "../real_paint.h"
#include "../watched_run.h"
#include "platform/file_dialog_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"

using namespace realpaint;

namespace {

void Touch(const std::string& path, mode_t mode = 0644)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
    ::chmod(path.c_str(), mode);
}

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

QListView* List(const UserFileDialog& dlg) { return dlg.findChild<QListView*>(QStringLiteral("listView")); }
QLineEdit* NameField(const UserFileDialog& dlg) { return dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

QStringList Rows(const UserFileDialog& dlg)
{
    QStringList rows;
    const QAbstractItemModel* model = List(dlg)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    return rows;
}

// The width Qt's own item delegate asks for a row of the list (its style,
// font and icon size).
int WidthQtAsksFor(QListView* list, const QModelIndex& index)
{
    struct Peek : QListView {
        using QListView::initViewItemOption;
    };
    QStyleOptionViewItem option;
    static_cast<Peek*>(list)->initViewItemOption(&option);
    return QStyledItemDelegate().sizeHint(option, index).width();
}

// The rightmost column of a screen rectangle holding a pixel far from the
// list's base colour (text), relative to its left; -1 when none does.
int InkRight(const QRect& onScreen, QColor base)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                            .toImage();
    for (int x = shot.width() - 1; x >= 0; --x)
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue())
                > 240)
                return x;
        }
    return -1;
}

// The dialog in this program, shown and driven as a user does.
class FileDialogSeen : public WindowManagerTest {
public:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        ::chmod(root.c_str(), 0755); // (another user lists it too)
    }
    void TearDown() override
    {
        dlg.reset();
        std::error_code ec; // (Qt's own removal cannot reach names that are not UTF-8)
        for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
            ::chmod(e.path().c_str(), 0755);
        std::filesystem::remove_all(root, ec);
    }

    // A folder of root holding the files and folders named (their bytes).
    std::string Folder(const std::string& name, const std::vector<std::string>& files,
                       const std::vector<std::string>& folders = {})
    {
        const std::string at = root + "/" + name;
        std::filesystem::create_directories(at);
        for (const std::string& f : folders)
            std::filesystem::create_directories(at + "/" + f);
        for (const std::string& f : files)
            Touch(at + "/" + f);
        return at;
    }

    // The dialog on folder, shown, active and its folder listed.
    void Show(const std::string& folder, const QString& filters = QString(), bool save = false)
    {
        dlg = std::make_unique<UserFileDialog>(nullptr, QString(), UserPathFromBytes(folder), filters);
        dlg->setAcceptMode(save ? UserFileDialog::AcceptSave : UserFileDialog::AcceptOpen);
        dlg->setFileMode(save ? UserFileDialog::AnyFile : UserFileDialog::ExistingFile);
        ASSERT_TRUE(ShowTopLevel(*dlg, QPoint(40, 40)));
        ASSERT_TRUE(WaitUntil([&] {
            Xdo({"windowactivate", "--sync", QString::number(dlg->winId())});
            return dlg->isActiveWindow() && !dlg->IsBusy();
        }));
    }

    // The name field's text replaced by keys, and Return.
    void TypeAndReturn(const QString& text)
    {
        Key(QStringLiteral("ctrl+a"));
        Type(text);
        ASSERT_TRUE(WaitUntil([&] { return NameField(*dlg)->text() == text; }));
        Key(QStringLiteral("Return"));
    }

    // The keyboard in the list (Tab from where it is).
    void TabToTheList()
    {
        for (int i = 0; i < 10 && !List(*dlg)->hasFocus(); ++i) {
            QWidget* before = QApplication::focusWidget();
            Key(QStringLiteral("Tab"));
            WaitUntil([&] { return QApplication::focusWidget() != before; }, 5000);
        }
        ASSERT_TRUE(List(*dlg)->hasFocus());
    }

    // Where row's middle is on the screen, once the list shows it.
    QPoint RowOnScreen(int row)
    {
        QListView* list = List(*dlg);
        list->scrollTo(list->model()->index(row, 0));
        QCoreApplication::processEvents();
        return OnScreen(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    }

    bool Told(const char* words) const
    {
        for (const auto& e : sink.entries)
            if (QString::fromStdString(e.text).contains(QString::fromUtf8(words)))
                return true;
        return false;
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& e : sink.entries)
            all += e.text + "\n";
        return all;
    }

    QTemporaryDir dir;
    std::string root;
    std::unique_ptr<UserFileDialog> dlg;
    RecordingMessageSink sink;
    ScopedMessageSink scoped{&sink};
};

// 640 names, read in more than one piece: 64 folders, then .png and .bmp
// files, each named so that its place is its number.
std::string ManyNames(FileDialogSeen& t, const std::string& name, std::vector<std::string>& expected)
{
    std::vector<std::string> files, folders;
    char buffer[32];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(buffer, sizeof buffer, "d%03d", i);
        folders.push_back(buffer);
    }
    for (int i = 0; i < 576; ++i) {
        std::snprintf(buffer, sizeof buffer, "f%03d.%s", i, i % 3 ? "png" : "bmp");
        files.push_back(buffer);
    }
    expected = folders;
    expected.insert(expected.end(), files.begin(), files.end());
    return t.Folder(name, files, folders);
}

QStringList AsRows(const std::vector<std::string>& names, const char* only = nullptr)
{
    QStringList rows;
    for (const std::string& n : names)
        if (!only || n[0] == 'd' || n.ends_with(only))
            rows << QString::fromStdString(n);
    return rows;
}

// Runs this program's user as nobody while held: the file system then
// refuses what the mode bits refuse (root is refused nothing). The X
// server's key goes with it for xdotool, which runs as nobody too.
class AsNobody {
public:
    explicit AsNobody(const QString& folder)
    {
        if (::geteuid() != 0)
            return;
        m_xauthority = qgetenv("XAUTHORITY");
        if (!m_xauthority.isEmpty()) {
            const QString copy = folder + QStringLiteral("/.xauthority");
            QFile::copy(QString::fromLocal8Bit(m_xauthority), copy);
            ::chmod(copy.toLocal8Bit().constData(), 0644);
            qputenv("XAUTHORITY", copy.toLocal8Bit());
        }
        m_dropped = ::seteuid(65534) == 0;
    }
    ~AsNobody()
    {
        if (m_dropped)
            static_cast<void>(::seteuid(0));
        if (!m_xauthority.isEmpty())
            qputenv("XAUTHORITY", m_xauthority);
    }
    bool Held() const { return m_dropped || ::geteuid() != 0; }

private:
    QByteArray m_xauthority;
    bool m_dropped = false;
};

TEST_F(FileDialogSeen, WhatAUserSeesAndDoes)
{
    const struct Row {
        const char* what;
        std::function<void(FileDialogSeen&)> run;
    } rows[] = {
        {"names of 2 to 120 characters, Latin, Hangul and CP949, shown whole or cut at the list's width",
         [](FileDialogSeen& t) {
             const std::string hangul = "\xEA\xB7\xB8\xEB\xA6\xBC"; // 그림
             const std::string cp949 = "\xB1\xD7\xB8\xB2";          // 그림 in CP949
             std::vector<std::string> names = {"photo.jpg", "holiday_picture_from_the_beach_2026.jpg",
                                               Repeat("long_name_", 11) + "end.jpg", // 120
                                               "caf\xC3\xA9.bmp", "-dash.png", "with two spaces.png",
                                               Repeat(hangul, 10) + ".png", Repeat(hangul, 30) + ".bmp",
                                               Repeat(cp949, 6) + ".bmp", Repeat(cp949, 60) + ".bmp", // 120 characters
                                               hangul + ".bmp",
                                               "\xED\x9E\xA3.bmp"}; // 힣.bmp, last: the row Qt would size all by
             const std::string folder = t.Folder("names", names, {"ab", "zz"});
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             QListView* list = List(*t.dlg);
             const QFontMetrics metrics = list->fontMetrics();
             const QColor base = list->palette().color(QPalette::Base);
             ASSERT_EQ(list->model()->rowCount(), int(names.size()) + 2);
             for (int r = 0; r < list->model()->rowCount(); ++r) {
                 const QModelIndex index = list->model()->index(r, 0);
                 const QString shown = index.data().toString();
                 SCOPED_TRACE(shown.toStdString());
                 const int wanted = WidthQtAsksFor(list, index);
                 const int room = list->viewport()->width() - 2 * list->spacing();
                 const QPoint origin = t.RowOnScreen(r) - list->visualRect(index).center();
                 QRect rect;
                 int ink = -1;
                 // (The list is painted a moment after it is laid out.)
                 const bool seen = WaitUntil(
                     [&] {
                         rect = list->visualRect(index);
                         if (rect.isEmpty())
                             return false;
                         ink = InkRight(QRect(origin + rect.topLeft(), rect.size()), base);
                         if (wanted <= room) // whole: its ink reaches past the text's own width
                             return rect.width() >= wanted && ink >= list->iconSize().width() + metrics.horizontalAdvance(shown) - 2;
                         // cut where the list ends
                         return rect.width() >= room - 1 && ink >= rect.width() - metrics.height() * 2;
                     },
                     10000);
                 EXPECT_TRUE(seen) << "row " << rect.width() << " px wide where Qt asks " << wanted << " (list "
                                   << room << "), text ink to " << ink << " of the text's "
                                   << metrics.horizontalAdvance(shown);
             }
         }},
        {"order kept after the type changes, in a folder listed in pieces",
         [](FileDialogSeen& t) {
             std::vector<std::string> expected;
             const std::string folder = ManyNames(t, "many", expected);
             ASSERT_NO_FATAL_FAILURE(t.Show(folder, QStringLiteral("모든 파일 (*);;PNG (*.png)")));
             EXPECT_EQ(Rows(*t.dlg), AsRows(expected));
             auto* types = t.dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
             Key(QStringLiteral("Tab")); // from the name to its type
             ASSERT_TRUE(WaitUntil([&] { return types->hasFocus(); }));
             Key(QStringLiteral("Down"));
             ASSERT_TRUE(WaitUntil([&] { return types->currentIndex() == 1; }));
             EXPECT_EQ(Rows(*t.dlg), AsRows(expected, ".png"));
             Key(QStringLiteral("Up"));
             ASSERT_TRUE(WaitUntil([&] { return types->currentIndex() == 0; }));
             EXPECT_EQ(Rows(*t.dlg), AsRows(expected));
         }},
        {"numbers in names sorted by their value",
         [](FileDialogSeen& t) {
             const std::string folder = t.Folder("numbers", {"img10.png", "img2.png", "IMG3.png", "img1.png", "img02.png"},
                                                 {"v10", "v9"});
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             EXPECT_EQ(Rows(*t.dlg), QStringList({"v9", "v10", "img1.png", "img02.png", "img2.png", "IMG3.png", "img10.png"}));
         }},
        {"PageDown and PageUp move a page at each press",
         [](FileDialogSeen& t) {
             std::vector<std::string> expected;
             const std::string folder = ManyNames(t, "pages", expected);
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             ASSERT_NO_FATAL_FAILURE(t.TabToTheList());
             QListView* list = List(*t.dlg);
             if (!list->currentIndex().isValid())
                 Key(QStringLiteral("Home"));
             ASSERT_TRUE(WaitUntil([&] { return list->currentIndex().row() == 0; }));
             const int last = list->model()->rowCount() - 1;
             ASSERT_TRUE(WaitUntil([&] { return list->visualRect(list->model()->index(last, 0)).isValid(); }))
                 << "the list laid out";
             // The rows of a column, as the list lays them out.
             const int x0 = list->visualRect(list->model()->index(0, 0)).left();
             int column = 1;
             while (list->visualRect(list->model()->index(column, 0)).left() == x0)
                 ++column;
             for (const char* key : {"Next", "Prior"}) {
                 const bool down = key[0] == 'N';
                 for (int press = 0; press < 30 && list->currentIndex().row() != (down ? last : 0); ++press) {
                     const int before = list->currentIndex().row();
                     Key(QString::fromLatin1(key));
                     const bool moved = WaitUntil(
                         [&] {
                             const int now = list->currentIndex().row();
                             return down ? now >= std::min(last, before + column) : now <= std::max(0, before - column);
                         },
                         5000);
                     ASSERT_TRUE(moved) << key << " press " << press << " from row " << before << " ("
                                        << column << " rows a column) to " << list->currentIndex().row();
                     EXPECT_TRUE(WaitUntil(
                         [&] { return list->viewport()->rect().intersects(list->visualRect(list->currentIndex())); }, 5000))
                         << "the row reached is shown: " << list->visualRect(list->currentIndex()).x() << " in "
                         << list->viewport()->width() << ", " << key << " press " << press << " from row " << before
                         << " to " << list->currentIndex().row() << " of " << last;
                 }
                 EXPECT_EQ(list->currentIndex().row(), down ? last : 0) << key;
             }
         }},
        {"the name field cleared on entering a folder",
         [](FileDialogSeen& t) {
             const std::string folder = t.Folder("enter", {"a.png", "b.png"}, {"sub"});
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             ClickAt(t.RowOnScreen(1)); // a.png
             ASSERT_TRUE(WaitUntil([&] { return NameField(*t.dlg)->text() == QStringLiteral("a.png"); }));
             MoveTo(t.RowOnScreen(0)); // sub
             Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
             ASSERT_TRUE(WaitUntil([&] { return t.dlg->directory() == UserPathFromBytes(folder + "/sub"); }));
             EXPECT_EQ(NameField(*t.dlg)->text(), QString());
             EXPECT_TRUE(t.dlg->isVisible());
         }},
        {"a pattern typed is the list's filter",
         [](FileDialogSeen& t) {
             const std::string folder = t.Folder("pattern", {"a.png", "b.bmp", "C.BMP", "d.jpg"}, {"sub"});
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             ASSERT_NO_FATAL_FAILURE(t.TypeAndReturn(QStringLiteral("*.bmp")));
             EXPECT_TRUE(WaitUntil([&] { return Rows(*t.dlg) == QStringList({"sub", "b.bmp", "C.BMP"}); }))
                 << Rows(*t.dlg).join(QLatin1Char(' ')).toStdString();
             EXPECT_TRUE(WaitUntil([&] { return !t.dlg->IsBusy(); }));
             EXPECT_TRUE(t.dlg->isVisible());
             EXPECT_EQ(t.Messages(), "");
         }},
        {"a folder and a file the user may not read, said as such",
         [](FileDialogSeen& t) {
             const std::string folder = t.Folder("rights", {"open.png"}, {"none", "passonly", "closed"});
             Touch(folder + "/closed/inside.png");
             Touch(folder + "/secret.png", 0000);
             ::chmod((folder + "/none").c_str(), 0000);
             ::chmod((folder + "/passonly").c_str(), 0311);
             ::chmod((folder + "/closed").c_str(), 0600);
             const AsNobody nobody(UserPathFromBytes(t.root));
             ASSERT_TRUE(nobody.Held());
             ASSERT_NO_FATAL_FAILURE(t.Show(folder));
             for (const char* typed : {"none", "passonly", "closed/inside.png", "secret.png"}) {
                 SCOPED_TRACE(typed);
                 t.sink.entries.clear();
                 ASSERT_NO_FATAL_FAILURE(t.TypeAndReturn(QString::fromUtf8(typed)));
                 EXPECT_TRUE(WaitUntil([&] { return !t.dlg->IsBusy() && !t.sink.entries.empty(); }, 20000));
                 EXPECT_TRUE(t.Told("권한이 없습니다")) << t.Messages();
                 EXPECT_TRUE(t.dlg->isVisible()) << "nothing chosen";
                 if (std::string(typed).find('.') == std::string::npos) {
                     EXPECT_EQ(Rows(*t.dlg), QStringList());
                     t.dlg->setDirectory(UserPathFromBytes(folder));
                     ASSERT_TRUE(WaitUntil([&] { return !t.dlg->IsBusy(); }));
                 }
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sink.entries.clear();
        row.run(*this);
        dlg.reset();
    }
}

// Return on a name, then another row clicked while the first name is still
// looked at (each look at a name in the folder takes seconds): the dialog
// waits visibly, then chooses nothing the field no longer shows, and the
// row clicked is what it chooses next.
TEST_F(FileDialogSeen, ARowClickedWhileANameIsLookedAtIsTheOneChosen)
{
    if (const char* watched = std::getenv(watched::kWatchedFolder)) {
        qunsetenv("LD_PRELOAD"); // the dialog's calls, not xdotool's
        const std::string folder = watched;
        ASSERT_NO_FATAL_FAILURE(Show(folder));
        ASSERT_NO_FATAL_FAILURE(TypeAndReturn(QStringLiteral("a.png")));
        ASSERT_TRUE(WaitUntil([&] { return dlg->IsBusy(); }));
        EXPECT_EQ(dlg->cursor().shape(), Qt::BusyCursor) << "the dialog shows that it waits";
        ClickAt(RowOnScreen(1)); // b.png
        ASSERT_TRUE(WaitUntil([&] { return NameField(*dlg)->text() == QStringLiteral("b.png"); }));
        // The look at a.png goes on only now: a busy machine may take longer
        // than any fixed stall between the Return and the click.
        QFile go(qEnvironmentVariable("PAINT_WATCH_UNTIL"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly)) << go.fileName().toStdString();
        const QString log = qEnvironmentVariable("PAINT_WATCH_LOG");
        const QString lookedAt = QString::fromStdString(" stat " + folder + "/a.png waited");
        ASSERT_TRUE(WaitUntil([&] {
            const QStringList calls = watched::Calls(log);
            return std::any_of(calls.begin(), calls.end(), [&](const QString& call) { return call.endsWith(lookedAt); });
        })) << "the look at a.png ends; calls:\n" << watched::Calls(log).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(WaitForUserFileReads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << "a.png, no longer shown, is not chosen";
        EXPECT_EQ(NameField(*dlg)->text(), QStringLiteral("b.png"));
        EXPECT_NE(dlg->cursor().shape(), Qt::BusyCursor);
        Activate(QStringLiteral("^열기$"));
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitUntil([&] { return !dlg->isVisible(); })) << "b.png is chosen";
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(UserPathBytes(dlg->selectedFiles().value(0)), folder + "/b.png");
        return;
    }
    const std::string folder = Folder("slow", {"a.png", "b.png"});
    const QString log = dir.filePath(QStringLiteral("calls.log"));
    EXPECT_EQ(watched::Run(QStringLiteral("FileDialogSeen.ARowClickedWhileANameIsLookedAtIsTheOneChosen"),
                           UserPathFromBytes(folder), log, {"PAINT_WATCH_SLOW=stat", "PAINT_WATCH_MS=120000",
                            "PAINT_WATCH_UNTIL=" + dir.filePath(QStringLiteral("go"))}),
              0);
}

// Each chooser starts where it was last left, in the program's own settings
// (read at its start, written at its end), never in Qt's shared file.
TEST_F(FileDialogSeen, EachChooserKeepsItsOwnFolderInTheProgramsSettings)
{
    const std::string open = Folder("\xC6\xFA\xB4\xF5", {"a.png"}); // CP949
    const std::string brushes = Folder("brushes", {"set.pbr"});
    MemoryProfile profile;
    profile.WriteProfileString("File Dialogs", "Open", UserPathToProfile(UserPathFromBytes(open)));
    LoadFileChooserFolders(profile);
    const QString working = QDir::currentPath();
    const auto startsIn = [](FileChooser chooser) { return UserPathBytes(UserFileDialog(nullptr, QString(), QString(), QString(), chooser).directory()); };
    EXPECT_EQ(startsIn(FileChooser::OpenImage), open);
    EXPECT_EQ(startsIn(FileChooser::Composite), working.toStdString());

    // A brush set chosen in its folder: the next Open starts where it did.
    dlg = std::make_unique<UserFileDialog>(nullptr, QString(), UserPathFromBytes(brushes), QString(), FileChooser::Brushes);
    ASSERT_TRUE(ShowTopLevel(*dlg, QPoint(40, 40)));
    ASSERT_TRUE(WaitUntil([&] {
        Xdo({"windowactivate", "--sync", QString::number(dlg->winId())});
        return dlg->isActiveWindow() && !dlg->IsBusy();
    }));
    ASSERT_NO_FATAL_FAILURE(TypeAndReturn(QStringLiteral("set.pbr")));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->isVisible(); }));
    EXPECT_EQ(startsIn(FileChooser::OpenImage), open);
    EXPECT_EQ(startsIn(FileChooser::Brushes), brushes);

    MemoryProfile saved;
    SaveFileChooserFolders(saved);
    EXPECT_EQ(UserPathBytes(UserPathFromProfile(saved.GetProfileString("File Dialogs", "Brushes"))), brushes);
    EXPECT_EQ(UserPathBytes(UserPathFromProfile(saved.GetProfileString("File Dialogs", "Open"))), open);
    EXPECT_FALSE(QFile::exists(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()))
        << "Qt's shared settings untouched";
}

} // namespace
