// The program's file dialog: what its list shows of a folder, and where the
// name typed into it leads (a file chosen, a folder entered, the user told).
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <random>
#include <string>

#include "platform/file_dialog_qt.h"
#include "platform/message_sink.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"

namespace {

// "그림.png" and "폴더" in CP949.
const std::string kListedPicture = "\xB1\xD7\xB8\xB2.png";
const std::string kListedFolder = "\xC6\xFA\xB4\xF5";

void Touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        for (const std::string& folder : {std::string("alpha"), std::string("Zeta"), std::string(".hidden"), kListedFolder})
            ASSERT_EQ(::mkdir((root + "/" + folder).c_str(), 0755), 0);
        for (const std::string& file :
             {std::string("a.png"), std::string("b.PNG"), std::string("C.bmp"), std::string("notes.txt"),
              std::string(".secret.png"), kListedPicture})
            ASSERT_NO_FATAL_FAILURE(Touch(root + "/" + file));
        ASSERT_EQ(::symlink("alpha", (root + "/lnk").c_str()), 0); // a link to a folder is a folder
    }
    void TearDown() override
    {
        std::error_code ec; // (Qt's own removal cannot reach names that are not UTF-8)
        std::filesystem::remove_all(root, ec);
    }

    QString Path(const std::string& bytes) const { return UserPathFromBytes(root + "/" + bytes); }

    // The rows the list shows once the folder is listed whole.
    static QStringList Rows(UserFileDialog& dlg)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 20000));
        const auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
        QStringList rows;
        for (int r = 0; list && r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString();
        return rows;
    }

    QTemporaryDir dir;
    std::string root;
    RecordingMessageSink sink;
    ScopedMessageSink scoped{&sink};
};

TEST_F(FileDialog, ListsFoldersFirstThenTheFilesTheFilterTakesWithoutHiddenOnesAndWithoutRegardToCase)
{
    const QStringList folders = {"alpha", "lnk", "Zeta", QString::fromUtf8("폴더")};
    const struct {
        const char* filter;
        QStringList files;
    } rows[] = {
        {"PNG (*.png)", {"a.png", "b.PNG", QString::fromUtf8("그림.png")}},
        {"모든 파일 (*)", {"a.png", "b.PNG", "C.bmp", "notes.txt", QString::fromUtf8("그림.png")}},
        {"모든 파일 (*.*)", {"a.png", "b.PNG", "C.bmp", "notes.txt", QString::fromUtf8("그림.png")}},
        {"BMP - Windows Bitmap (*.bmp *.dib)", {"C.bmp"}},
        {"*.txt", {"notes.txt"}},
    };
    QStringList filters;
    for (const auto& row : rows)
        filters << QString::fromUtf8(row.filter);
    UserFileDialog dlg(nullptr, QString(), dir.path(), filters.join(QStringLiteral(";;")));
    QSignalSpy chosen(&dlg, &UserFileDialog::filterSelected);
    for (const auto& row : rows) {
        dlg.selectNameFilter(QString::fromUtf8(row.filter));
        EXPECT_EQ(Rows(dlg), folders + row.files) << row.filter;
    }
    EXPECT_EQ(chosen.count(), int(std::size(rows)) - 1);
    EXPECT_EQ(chosen.last().value(0).toString(), QStringLiteral("*.txt"));
    EXPECT_TRUE(sink.entries.empty());
}

// A folder read in several pieces ends sorted as a small one, and the row
// made current meanwhile stays on its name.
TEST_F(FileDialog, AFolderListedInPiecesEndsSortedWithTheCurrentRowKept)
{
    const std::string big = root + "/big";
    ASSERT_EQ(::mkdir(big.c_str(), 0755), 0);
    std::vector<std::string> names;
    for (int i = 0; i < 6000; ++i)
        names.push_back((i % 10 ? "f" : "D") + std::to_string(i * 7919 % 6000) + (i % 10 ? ".png" : ""));
    for (const std::string& name : names) {
        if (name[0] == 'D') {
            ASSERT_EQ(::mkdir((big + "/" + name).c_str(), 0755), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(Touch(big + "/" + name));
        }
    }
    UserFileDialog dlg(nullptr, QString(), QString::fromStdString(big), QStringLiteral("PNG (*.png)"));
    auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 0; }, 20000));
    list->setCurrentIndex(list->model()->index(0, 0));
    const QString current = list->currentIndex().data().toString();
    const QStringList rows = Rows(dlg);
    ASSERT_EQ(rows.size(), 6000);
    EXPECT_EQ(list->currentIndex().data().toString(), current);
    // Folders first, then by the number each name holds.
    QStringList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const bool fa = !a.endsWith(QStringLiteral(".png")), fb = !b.endsWith(QStringLiteral(".png"));
        const auto number = [](const QString& name) { return name.mid(1).section(QLatin1Char('.'), 0, 0).toInt(); };
        return fa != fb ? fa : number(a) < number(b);
    });
    EXPECT_EQ(rows, sorted);
}

// What the name typed leads to, in either mode: a file chosen (its own
// bytes for a name shown readably), a folder entered, the user told. A save
// asks once about the files it would replace, the one named and those it
// writes beside it (here NAME.txt); a name typed without an extension is the
// file with the suffix, also where a file without one is there.
TEST_F(FileDialog, TheNameTypedIsChosenEnteredOrToldAbout)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    const QString notFound = QString::fromUtf8("파일을 찾을 수 없습니다");
    const QString noFolder = QString::fromUtf8("디렉터리를 찾을 수 없습니다");
    const QString replace = QString::fromUtf8("a.png 파일이 이미 있습니다");
    ASSERT_NO_FATAL_FAILURE(Touch(root + "/plain"));
    const struct {
        bool save;
        QString typed;
        int answer; // to a question
        QString chosen; // empty: not accepted
        QString folder; // the folder shown after (empty: the same)
        QString told; // in the one message (empty: none)
    } rows[] = {
        {false, "a.png", IDOK, Path("a.png"), {}, {}},
        {false, dir.path() + "/C.bmp", IDOK, Path("C.bmp"), {}, {}},
        {false, "../" + QFileInfo(dir.path()).fileName() + "/notes.txt", IDOK, Path("notes.txt"), {}, {}},
        {false, "~/b.PNG", IDOK, Path("b.PNG"), {}, {}},
        {false, QString::fromUtf8("그림.png"), IDOK, Path(kListedPicture), {}, {}},
        {false, "alpha", IDOK, {}, Path("alpha"), {}},
        {false, QString::fromUtf8("폴더"), IDOK, {}, Path(kListedFolder), {}},
        {false, "missing.png", IDOK, {}, {}, notFound},
        {true, "new", IDOK, Path("new.png"), {}, {}},
        {true, "new.bmp", IDOK, Path("new.bmp"), {}, {}},
        {true, "a", IDYES, Path("a.png"), {}, replace},
        {true, "a", IDNO, {}, {}, replace},
        {true, QString::fromUtf8("폴더/new"), IDOK, Path(kListedFolder + "/new.png"), {}, {}},
        {true, "nowhere/x.png", IDOK, {}, {}, noFolder},
        {true, "Zeta", IDOK, {}, Path("Zeta"), {}},
        {true, "notes.png", IDNO, {}, {}, "notes.txt"},
        {true, "notes", IDYES, Path("notes.png"), {}, "notes.txt"},
        {true, "plain", IDOK, Path("plain.png"), {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.save ? "save " : "open ") + row.typed.toStdString());
        UserFileDialog dlg(nullptr, QString(), dir.path(), QStringLiteral("모든 파일 (*)"));
        dlg.setAcceptMode(row.save ? UserFileDialog::AcceptSave : UserFileDialog::AcceptOpen);
        dlg.setFileMode(row.save ? UserFileDialog::AnyFile : UserFileDialog::ExistingFile);
        dlg.setDefaultSuffix(row.save ? QStringLiteral("png") : QString());
        dlg.setAlsoWritten([](const QString& path) { return QStringList{path.left(path.lastIndexOf('.')) + ".txt"}; });
        sink.entries.clear();
        sink.answer = row.answer;
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(row.typed);
        dlg.accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 20000));
        EXPECT_EQ(dlg.result(), row.chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        if (!row.chosen.isEmpty()) {
            EXPECT_EQ(UserPathBytes(dlg.selectedFiles().value(0)), UserPathBytes(row.chosen));
        }
        EXPECT_EQ(UserPathBytes(dlg.directory()), UserPathBytes(row.folder.isEmpty() ? dir.path() : row.folder));
        ASSERT_EQ(sink.entries.size(), row.told.isEmpty() ? 0u : 1u);
        if (!row.told.isEmpty()) {
            EXPECT_TRUE(QString::fromStdString(sink.entries[0].text).contains(row.told)) << sink.entries[0].text;
        }
    }
    qputenv("HOME", home);
}

// The folder typed into the look-in box with Return is entered (by the name
// it reads as); one not there is told about and the folder shown stays.
TEST_F(FileDialog, AFolderTypedIntoTheLookInBoxIsEnteredOrToldAbout)
{
    const struct {
        QString typed;
        QString folder;
        bool told;
    } rows[] = {
        {QString::fromUtf8("폴더"), Path(kListedFolder), false},
        {dir.path() + "/Zeta", Path("Zeta"), false},
        {"a.png", dir.path(), true},
        {"nowhere", dir.path(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        UserFileDialog dlg(nullptr, QString(), dir.path());
        sink.entries.clear();
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("a.png"));
        auto* lookIn = dlg.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        lookIn->lineEdit()->setText(row.typed);
        QTest::keyClick(lookIn->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 20000));
        EXPECT_EQ(UserPathBytes(dlg.directory()), UserPathBytes(row.folder));
        EXPECT_EQ(sink.entries.size(), row.told ? 1u : 0u);
        EXPECT_EQ(lookIn->currentText(), UserPathDisplay(dlg.directory()));
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << "Return there chooses not the file named";
    }
}

// A row chosen in the list names its file by the name it shows and chooses
// it by its bytes; a dialog closed while the name is looked at stays closed.
TEST_F(FileDialog, ARowChosenIsItsOwnBytesAndAnAnswerAfterTheCloseIsDropped)
{
    UserFileDialog dlg(nullptr, QString(), dir.path(), QStringLiteral("PNG (*.png)"));
    auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
    const QStringList rows = Rows(dlg);
    const int at = int(rows.indexOf(QString::fromUtf8("그림.png")));
    ASSERT_GE(at, 0);
    QSignalSpy current(&dlg, &UserFileDialog::currentChanged);
    list->setCurrentIndex(list->model()->index(at, 0));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(UserPathBytes(current[0].value(0).toString()), root + "/" + kListedPicture);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QString::fromUtf8("그림.png"));
    EXPECT_EQ(UserPathBytes(dlg.selectedFiles().value(0)), root + "/" + kListedPicture);

    dlg.accept();
    dlg.reject(); // before the answer is in
    ASSERT_TRUE(WaitForUserFileReads(std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.IsBusy());

    dlg.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 20000));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(UserPathBytes(dlg.selectedFiles().value(0)), root + "/" + kListedPicture);
}

// Nothing the dialog shows of its own is English, in either mode.
TEST_F(FileDialog, ItsOwnTextsAreKorean)
{
    const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    for (const bool save : {false, true}) {
        UserFileDialog dlg(nullptr, QString(), dir.path(), QStringLiteral("모든 파일 (*)"));
        dlg.setAcceptMode(save ? UserFileDialog::AcceptSave : UserFileDialog::AcceptOpen);
        QStringList shown{dlg.windowTitle()};
        for (const QLabel* l : dlg.findChildren<QLabel*>())
            shown << l->text();
        for (const QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
            shown << b->text() << b->toolTip();
        for (const QString& text : shown)
            EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
    }
}

} // namespace
