// The panels' files (brush sets, brush textures, picture brushes, the colour
// mixer's textures, the swatch library, gradient files) may lie on a slow
// mount: every call the panels make on them runs on a worker. This program
// runs itself again with the test stand-in preloaded, which writes down every
// call on a path in a watched folder with the thread that made it; there the
// panels read the program's own data, copied into that folder, and walk
// their choices and buttons.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "models/brush_library.h"
#include "panels/brush_gallery_qt.h"
#include "panels/color_mixer_qt.h"
#include "panels/color_wnd_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_picture_brush_qt.h"
#include "panels/gradient_editor_qt.h"
#include "panels/texture_picker_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "platform/message_sink.h"
#include "platform/user_path_qt.h"
#include "../watched_run.h"
#include "../test_paths.h"

namespace {

QString Watched() { return UserPathFromBytes(std::getenv(watched::kWatchedFolder)); }

// The run under the stand-in: each panel reads its folder and walks what it
// offers, saving into the watched folder.
void WalkThePanels()
{
    RecordingMessageSink sink;
    ScopedMessageSink useSink(&sink);
    const QString dir = Watched();

    BrushLibrary library;
    CDlgBrushLibrary brushes(library);
    brushes.resize(198, 144);
    brushes.StartUp(dir + "/Brushes", dir + "/BrushTexture");
    ASSERT_GT(brushes.SetCombo()->count(), 0);
    for (int i = 0; i < brushes.SetCombo()->count(); ++i)
        emit brushes.SetCombo()->activated(i);
    CThumbFillWnd* textures = brushes.TexturePicker()->Grid();
    ASSERT_GT(textures->GetCount(), 0);
    for (int i = 0; i < textures->GetCount(); ++i)
        brushes.TexturePicker()->LoadTexture(i);
    // Every button of the page, its file and new tip asked of nobody; Save
    // first, so that Open has its file.
    brushes.m_chooseFile = [&](bool) { return dir + "/mine.pbr"; };
    brushes.Gallery()->m_runTipEditor = [] { return std::optional<BrushTip>(); };
    brushes.OnSaveBrushes();
    for (QAbstractButton* button : brushes.findChildren<QAbstractButton*>())
        if (button->isEnabled())
            button->click();

    CDlgPictureBrush pictures;
    pictures.LoadPictures(UserPathBytes(dir + "/BrushPicture"));

    // The colour box's mixer and its texture page, every texture chosen.
    CDlgColorMixer mixer;
    mixer.LoadTextures(dir + "/Textures");
    CDlgTextures page(&mixer);
    page.FillTextureList(dir + "/Textures");
    ASSERT_GT(page.Grid()->GetCount(), 0);
    for (int i = 0; i < page.Grid()->GetCount(); ++i) {
        page.Grid()->m_nSelected = i;
        page.OnTextureSelected();
    }

    CColorWnd swatches;
    swatches.SetLibraryPath(dir + "/Swatch Libraries/Default.pal");

    // Every button of the gradient editor, its file and name asked of nobody.
    CDlgGradientEditor gradients;
    gradients.m_strPath = dir + "/Gradients/aa.gdt";
    gradients.m_chooseFile = [&](bool) { return dir + "/mine.gdt"; };
    gradients.m_askName = [](QString& name) {
        name = QStringLiteral("walked");
        return true;
    };
    gradients.OnInitDialog();
    gradients.OnSave(); // first, so that Load has its file
    for (QPushButton* button : gradients.findChildren<QPushButton*>())
        if (button->isEnabled())
            button->click();
}

} // namespace

TEST(PanelFiles, TheWindowsThreadMakesNoCallOnThePanelsFiles)
{
    if (std::getenv(watched::kWatchedFolder)) {
        WalkThePanels();
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the stand-in would come before the sanitizer's runtime";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir data(QString::fromUtf8(testpaths::kBuildDir));
    for (const char* folder : {"Brushes", "BrushTexture", "BrushPicture", "Textures", "Swatch Libraries", "Gradients"}) {
        const QString name = QString::fromLatin1(folder);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(name)));
        for (const QString& file : QDir(data.filePath(name)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(name + '/' + file), dir.filePath(name + '/' + file))) << file.toStdString();
    }
    const QString log = dir.filePath(QStringLiteral("calls.log"));

    EXPECT_EQ(watched::Run(QStringLiteral("PanelFiles.TheWindowsThreadMakesNoCallOnThePanelsFiles"), dir.path(), log), 0)
        << "the walk itself passed";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mine.pbr")))) << "the brush set saved";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mine.gdt")))) << "the gradients saved";

    const QStringList calls = watched::Calls(log);
    // Each folder was reached, on a worker.
    for (const char* path : {"/Brushes", "/BrushTexture", "/BrushPicture", "/Textures/wood.tif", "/Swatch Libraries/Default.pal",
                             "/Gradients/aa.gdt", "/mine.pbr", "/mine.gdt"})
        EXPECT_TRUE(watched::ReachedOnAWorker(calls, dir.path() + QString::fromUtf8(path))) << path;
    EXPECT_EQ(watched::OnTheWindowsThread(calls), "");
}
