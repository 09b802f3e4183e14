// The save choosers on an X server under a window manager, a name typed into
// their real file dialog: the one replace question names every file the save
// would replace (a CUT picture's palette beside it, a brush set named without
// its extension), "아니요" leaves them all as they were and "예" writes them;
// a chooser whose sets live in the program's own folders saves from the
// user's home.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

#include "../real_paint.h"
#include "models/brush_library.h"
#include "panels/brush_bar_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/gradient_editor_qt.h"
#include "platform/data_paths.h"
#include "platform/file_dialog_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "../test_paths.h"

using namespace realpaint;

namespace {

const QString kSaveTitle = QStringLiteral("^다른 이름으로 저장$");

// Questions answered with a preset button, told from any thread.
class AnsweringSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string&, UINT) override
    {
        const std::lock_guard lock(m_mutex);
        m_texts.push_back(QString::fromStdString(text));
        return answer.load();
    }
    QStringList Texts()
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::atomic<int> answer{IDNO};

private:
    std::mutex m_mutex;
    QStringList m_texts;
};

// Runs fn on the window's thread, which may be inside a dialog's exec(), and waits for it.
template <class F>
void OnWindowsThread(F fn)
{
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

class SaveQuestions : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        // The program's data folders are those the build made; the user's
        // home is the test's folder.
        savedRoot = DataRootDir();
        SetDataRootDir(testpaths::kBuildDir);
        savedHome = qgetenv("HOME");
        qputenv("HOME", dir.path().toUtf8());
        answeringScope = std::make_unique<ScopedMessageSink>(&answering);
    }
    void TearDown() override
    {
        answeringScope.reset();
        qputenv("HOME", savedHome);
        SetDataRootDir(savedRoot);
        ShellTest::TearDown();
    }

    // What the user does in the save dialog that start() brings: once it
    // shows and has listed its folder, the name typed and Return; then a
    // dialog still open after the question is closed with Escape. The
    // dialog's folder at the start goes to startedIn.
    void TypeIntoTheSaveDialog(const std::function<void()>& start, const QString& name, QString& startedIn)
    {
        std::atomic<bool> done{false};
        std::unique_ptr<QThread> user(QThread::create([&] {
            const int asked = int(answering.Texts().size());
            QString dialogId;
            UserFileDialog* dialog = nullptr;
            const bool idle = WaitUntil([&] {
                const QStringList ids = Windows(kSaveTitle);
                if (ids.isEmpty())
                    return false;
                dialogId = ids.front();
                bool ready = false;
                OnWindowsThread([&] {
                    dialog = qobject_cast<UserFileDialog*>(QApplication::activeModalWidget());
                    ready = dialog && dialog->isVisible() && !dialog->IsBusy();
                    if (ready)
                        startedIn = dialog->directory();
                });
                return ready;
            });
            EXPECT_TRUE(idle) << "the save dialog shows";
            for (int attempt = 0; idle && attempt < 5; ++attempt) {
                Xdo({"windowactivate", "--sync", dialogId});
                Key(QStringLiteral("ctrl+a"));
                Type(name);
                QString field;
                OnWindowsThread([&] { field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(); });
                if (field == name)
                    break;
            }
            Key(QStringLiteral("Return"));
            EXPECT_TRUE(WaitUntil([&] { return int(answering.Texts().size()) > asked || Windows(kSaveTitle).isEmpty(); }));
            if (!Windows(kSaveTitle).isEmpty()) {
                Xdo({"windowactivate", "--sync", dialogId});
                Key(QStringLiteral("Escape"));
                EXPECT_TRUE(WaitWindowGone(kSaveTitle));
            }
            done = true;
        }));
        user->start();
        QTimer::singleShot(0, qApp, start);
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 180000));
        user->wait();
    }

    AnsweringSink answering;
    std::unique_ptr<ScopedMessageSink> answeringScope;
    std::string savedRoot;
    QByteArray savedHome;
};

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST_F(SaveQuestions, TheOneReplaceQuestionNamesEveryFileTheSaveWouldReplace)
{
    // A user's own palette and brush set, beside which the saves go.
    const QByteArray jasc = "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n128 128 128\r\n255 255 255\r\n";
    const QByteArray brushSet = "not the set the library writes";
    CPaintDoc* doc = NewBlankDocument(40, 30);
    ASSERT_NE(doc, nullptr);
    BrushLibrary brushes;
    QMainWindow window;
    CBrushBar bar(brushes, &window);
    window.setCentralWidget(new QWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, &bar);
    const QString build = QString::fromUtf8(testpaths::kBuildDir);
    bar.StartUp(build + QStringLiteral("/Brushes"), build + QStringLiteral("/BrushTexture"));
    window.resize(400, 300);
    ASSERT_TRUE(ShowTopLevel(window, {60, 60}));
    // floating, at the size the frame gives it
    bar.setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(ResizeTopLevel(bar, {200, 260}));
    bar.ShowLibraryPage(true);
    ASSERT_TRUE(WaitUntil([&] { return bar.m_pLibrary->isVisible(); }));
    QWidget* button = bar.m_pLibrary->findChild<QWidget*>(QString::number(CDlgBrushLibrary::IDC_SAVE));
    ASSERT_NE(button, nullptr);
    const QPoint saveButton = OnScreen(button, {9, 8});
    ASSERT_TRUE(bar.rect().contains(button->mapTo(&bar, QPoint(9, 8)))) << "the button shows";

    const struct Case {
        const char* what;
        QStringList there; // files there before the save, each asked about
        QString typed;
        std::function<void()> save;
        QStringList written; // what "예" writes
        bool fromHome;       // the dialog starts in the user's home
    } cases[] = {
        {"CUT beside a palette of that name", {"photo.pal"}, "photo.cut",
         [doc] { doc->OnFileSaveAs(); }, {"photo.cut", "photo.pal"}, false},
        {"CUT over a picture and its palette", {"old.cut", "old.pal"}, "old.cut",
         [doc] { doc->OnFileSaveAs(); }, {"old.cut", "old.pal"}, false},
        {"a brush set named without its extension", {"mine.pbr"}, "mine",
         [saveButton] { ClickAt(saveButton); }, {"mine.pbr"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : c.there)
            ASSERT_NO_FATAL_FAILURE(Put(Path(name), name.endsWith(".pal") ? jasc : brushSet));
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer == IDYES ? "예" : "아니요");
            answering.answer = answer;
            const int asked = int(answering.Texts().size());
            QString startedIn;
            TypeIntoTheSaveDialog(c.save, Path(c.typed), startedIn);
            if (c.fromHome) {
                EXPECT_EQ(startedIn, dir.path()) << "not the program's own folder";
            }
            const QStringList texts = answering.Texts().mid(asked);
            ASSERT_EQ(texts.size(), 1) << "one question";
            for (const QString& name : c.there)
                EXPECT_TRUE(texts[0].contains(name)) << texts[0].toStdString() << " names " << name.toStdString();
            for (const QString& name : c.written) {
                const QByteArray before = c.there.contains(name) ? (name.endsWith(".pal") ? jasc : brushSet) : QByteArray();
                if (answer == IDNO) {
                    EXPECT_EQ(Bytes(Path(name)), before) << name.toStdString() << " as it was";
                } else {
                    EXPECT_TRUE(WaitUntil([&] { return !Bytes(Path(name)).isEmpty() && Bytes(Path(name)) != before; }))
                        << name.toStdString() << " written";
                }
            }
        }
        for (const QString& name : c.written)
            QFile::remove(Path(name));
    }
}
