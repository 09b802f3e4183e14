// A temporary settings file, a recording message sink and, on demand, a
// main frame wired to the application's document manager.
#pragma once

#include <Magick++.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/doc_manager.h"
#include "app/hh_ctrl.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "app/paint_doc.h"
#include "controls/sizing_control_bar.h"
#include "platform/shell_commands_qt.h"
#include "image/app_state.h"
#include "view/dlg_new_image.h"
#include "platform/message_sink.h"
#include "platform/profile_qt.h"
#include "models/model_state.h"
#include "res/menus/command_ids.h"
#include "../test_paths.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool magick = [] {
            Magick::InitializeMagick(nullptr);
            return true;
        }();
        (void)magick;
        ASSERT_TRUE(dir.isValid());
        // A file dialog starts in the working folder, and a walk that presses
        // its buttons makes folders there: the test's own folder, not the
        // caller's.
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        OpenProfile();
        scopedSink = std::make_unique<ScopedMessageSink>(&sink);
        theApp.m_settings.LoadAll();
        // the help files compiled for the program, as its folder holds them
        CHHCtrl::ExtraHelpDirs() = {testpaths::kBuildDir};
        savedPrompt = CPaintDoc::s_promptSaveName;
        savedWriter = CPaintDoc::s_writer;
        // File > New takes what its dialog offers.
        theApp.runNewImageDialog = [](CDlgNewImage& dlg) {
            dlg.accept();
            return dlg.result() == QDialog::Accepted;
        };
    }

    void TearDown() override
    {
        CPaintDoc::s_promptSaveName = savedPrompt;
        CPaintDoc::s_writer = savedWriter;
        DeleteFrame();
        theApp.ExitInstance();
        theApp.m_bCreateBlank = FALSE;
        theApp.m_bImageSupplied = FALSE;
        theApp.promptOpen = nullptr;
        theApp.runNewImageDialog = nullptr;
        scopedSink.reset();
        CHHCtrl::ExtraHelpDirs().clear();
        SetAppProfile(nullptr);
        profile.reset();
        QDir::setCurrent(savedCurrent);
    }

    // (Re)opens the settings file, as a restart does.
    void OpenProfile()
    {
        SetAppProfile(nullptr);
        if (profile)
            profile->Sync();
        profile = std::make_unique<QSettingsProfile>(dir.filePath(QStringLiteral("paint.ini")));
        SetAppProfile(profile.get());
    }

    CMainFrame* MakeFrame()
    {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->LoadFrame());
        theApp.AttachFrame(frame);
        return frame;
    }

    // The frame at a fixed place, shown and active (under the window manager
    // in the X tests).
    void ShowActiveFrame()
    {
        MakeFrame();
        frame->setGeometry(40, 40, 900, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    // The frame active with every panel shown, over a new picture with a
    // step to undo and one to redo: a key that reached History would move it.
    CPaintImage* ShowPanelsOverAPictureWithUndoAndRedo()
    {
        ShowActiveFrame();
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        for (std::size_t i = 0; i < CMainFrame::PanelTable().size(); ++i)
            if (CSizingControlBarG* bar = frame->PanelOf(CMainFrame::PanelTable()[i].id))
                bar->show();
        theApp.OnFileNew();
        if (theApp.m_pDocManager->Documents().size() != 1u)
            return nullptr;
        for (const UINT id : {UINT(ID_COLOR_INVERT), UINT(ID_COLOR_INVERT), UINT(ID_EDIT_UNDO)})
            if (!frame->Commands()->Execute(id))
                return nullptr;
        return theApp.m_pDocManager->Documents().back()->GetImage();
    }

    // Ends the frame the way closing the program does (settings and layout saved).
    void CloseFrame()
    {
        if (!frame)
            return;
        frame->DestroyWindow();
        DeleteFrame();
    }

    void DeleteFrame()
    {
        delete frame;
        frame = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An untitled document of w x h through the creation protocol (black pixels).
    CPaintDoc* NewBlankDocument(int w = 4, int h = 3)
    {
        theApp.m_bCreateBlank = TRUE;
        theApp.m_nNewWidth = w;
        theApp.m_nNewHeight = h;
        CPaintDoc* doc = theApp.EnsureDocManager()->OpenDocumentFile();
        theApp.m_bCreateBlank = FALSE;
        return doc;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // The texts shown since the last call.
    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> texts;
        for (const auto& e : sink.entries) {
            texts.push_back(e.text);
            // Wherever memory ran out, it is said in one box.
            if (e.text == OutOfMemoryText(true) || e.text == OutOfMemoryText(false)) {
                EXPECT_EQ(e.type, kOutOfMemoryBox) << e.text;
            }
        }
        sink.entries.clear();
        return texts;
    }

    ScopedAppState appState;
    ScopedModelState modelState;
    QTemporaryDir dir;
    std::unique_ptr<QSettingsProfile> profile;
    RecordingMessageSink sink;
    std::unique_ptr<ScopedMessageSink> scopedSink;
    CMainFrame* frame = nullptr;
    QString savedCurrent;
    CPaintDoc::PromptFn savedPrompt;
    CPaintDoc::WriterFn savedWriter;
};
