/*
 * Brings the application up and down and carries out the commands that belong to no single
 * document. InitInstance loads the settings, makes the document manager, shows the splash, then
 * builds the frame; AttachFrame wires the manager's callbacks to that frame, so a document opened
 * later gets its window there. Menu commands arrive at OnCommand, which hands them to the file
 * handlers here or to the capture, clipboard, scan and preferences functions. ExitInstance
 * releases the manager and the printer objects. Exceptions that escape event delivery end in
 * ReportEscaped, which tells the user later from the event loop.
 */
#include "app/paint_app.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/about_box.h"
#include "app/app_capture.h"
#include "app/app_image_sources.h"
#include "app/app_scan.h"
#include "app/child_frame.h"
#include "app/dlg_open_image.h"
#include "app/dlg_preferences.h"
#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/paint_doc.h"
#include "app/splash_wnd.h"
#include "image/paint_image.h"
#include "platform/clipboard_qt.h"
#include "platform/file_dialog_qt.h"
#include "platform/image_formats.h"
#include "platform/message_sink.h"
#include "platform/printer_qt.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/user_file_reads_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/dlg_new_image.h"
#include "view/paint_view.h"

// A global object: its constructor runs before main, so work that needs the Qt application belongs
// in InitInstance or must wait for first use.
CPaintApp theApp;

bool CPaintApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void CPaintApplication::ReportEscaped(std::exception_ptr error) noexcept
{
    // Set from the first failure until its message has been dismissed; failures in between are
    // dropped, so a paint handler failing over and over cannot stack up boxes.
    static bool s_pending = false;
    if (s_pending)
        return;
    bool outOfMemory = false;
    try {
        // An exception_ptr cannot be inspected directly; throwing it again lets the catch clauses
        // sort memory shortage from everything else.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (...) {
    }
    // Shown from the event loop, not from inside the event that failed (a
    // paint or a mouse grab may be under way there).
    try {
        // Set before the timer is made, since making it may itself run out of memory; the catch
        // below then clears it, or no later failure would be reported.
        s_pending = true;
        QTimer::singleShot(0, qApp, [outOfMemory] {
            if (outOfMemory)
                ReportOutOfMemory(false);
            else
                AfxMessageBox(LoadStringRes(IDS_IMAGING_UNKNOWN_ERROR), MB_OK | MB_ICONWARNING);
            s_pending = false;
        });
    } catch (...) {
        s_pending = false; // not even room for that: the event is dropped silently
    }
}

CPaintApp::CPaintApp()
{
    // The undo depth is read at every new step, so a changed setting counts at once.
    CPaintImage::SetHistoryDepthSource([this] { return m_settings.m_nHistory; });
    InstallQtClipboard();
    InstallQtCaptureSource();
}

// Defined here, where CDocManager is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
CPaintApp::~CPaintApp() = default;

CPrinterNotifier* CPaintApp::PrinterNotifier()
{
    // Owned through a plain pointer that ExitInstance deletes and sets to null; a call after that
    // would make a new one.
    if (!m_pPrinterNotifier)
        m_pPrinterNotifier = new CPrinterNotifier;
    return m_pPrinterNotifier;
}

bool CPaintApp::IsAutomationSwitch(const QStringList& args)
{
    // Starts at 1 because args[0] is the program's own name.
    for (int i = 1; i < args.size(); ++i) {
        QString a = args[i];
        if (!a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1Char('/')))
            continue;
        // Strips the prefix: "--Embedding" loses two characters, "-Embedding" and "/Embedding"
        // one, so all three compare equal.
        a = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (a.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

BOOL CPaintApp::InitInstance(const QStringList& args, int* exitCode)
{
    if (exitCode)
        *exitCode = 0;
    // Default printer: selected when first needed (a print-system query here
    // would slow every start); the broadcast has no receivers.
    BroadcastPrinterChange(TRUE);
    // Settings sections, then five recent files and the document template.
    m_settings.LoadAll();
    EnsureDocManager()->LoadRecentFileList(AppProfile());
    LoadFileChooserFolders(AppProfile());

    // The splash is shown on every start, before the command line is looked at.
    auto* splash = new CSplashWnd(393, 2500);
    splash->Show();

    // A file named on the command line is never opened. The embedding and
    // automation switches would wait for clients that never come: end cleanly.
    if (IsAutomationSwitch(args)) {
        // Leaves with exit code 0, as set at the top; a frame that fails to load gives 1 instead.
        splash->close();
        return FALSE;
    }

    // A panel's read refused memory as the window is made is told once the
    // window shows: a box of its own would hold the start half made.
    HoldPanelReadRefusals(true);
    // A destructor lets go on each way out, so a failed LoadFrame cannot leave the refusals held.
    struct LetGo {
        ~LetGo() { HoldPanelReadRefusals(false); }
    } letGo;
    auto* frame = new CMainFrame;
    // Qt deletes the frame when it closes, so it must live on the heap, and m_pMainWnd is cleared
    // by the destroyed handler in AttachFrame.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (!frame->LoadFrame()) {
        delete frame;
        if (exitCode)
            *exitCode = 1;
        return FALSE;
    }
    AttachFrame(frame);
    frame->RestoreWindowPlacement("FrameWndState");
    // The splash may have gone while the frame was made; the pointer is only compared, and used
    // only if it is still the current splash.
    if (splash && CSplashWnd::Current() == splash)
        splash->raise();
    return TRUE;
}

CDocManager* CPaintApp::EnsureDocManager()
{
    if (!m_docManager) {
        m_docManager = std::make_unique<CDocManager>();
        m_pDocManager = m_docManager.get();
    }
    return m_pDocManager;
}

void CPaintApp::AttachFrame(CMainFrame* frame)
{
    m_pMainWnd = frame;
    CDocManager* mgr = EnsureDocManager();
    // By the time destroyed is emitted the CMainFrame part is gone, so the handler only compares
    // the pointer; if another frame has been attached since, that one stays.
    QObject::connect(frame, &QObject::destroyed, [this, frame] {
        if (m_pMainWnd == frame)
            m_pMainWnd = nullptr;
    });
    mgr->onDocumentCreated = [frame](CPaintDoc* doc) { frame->CreateChildFrame(doc); };
    mgr->onActivateDocument = [frame](CPaintDoc* doc) {
        // Each matching window is activated in turn, so with several windows on one document the
        // last in the list ends up active.
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetDocument() == doc)
                frame->MdiArea()->setActiveSubWindow(w);
    };
}

void CPaintApp::ExitInstance()
{
    // The plain pointer goes first: handlers test it for null, so none can reach the manager while
    // it is being destroyed.
    m_pDocManager = nullptr;
    m_docManager.reset();
    ReleaseAppPrinter();
    delete m_pPrinterNotifier;
    m_pPrinterNotifier = nullptr;
}

void CPaintApp::BroadcastPrinterChange(BOOL update)
{
    // TRUE drops the chosen printer, FALSE only announces a change and keeps it. At start-up no
    // printer exists yet, so nothing is queried.
    if (update && HasAppPrinter())
        AppPrinter().setPrinterName(QString()); // back to the default printer
    emit PrinterNotifier()->printerChanged();
}

QStringList CPaintApp::OpenFilters()
{
    // "*" means every file, also names without a dot.
    QStringList out{QStringLiteral("ALL FILE (*)")};
    for (const ImageFormatRow& row : ImageFormats()) {
        // Linux file names are case-sensitive: list both spellings.
        QStringList globs;
        for (std::string_view ext : row.Extensions()) {
            // An extension "jpg" gives "*.JPG *.jpg"; a mixed spelling such as "Jpg" is not
            // listed.
            const QString glob = QStringLiteral("*.") + QString::fromLatin1(ext);
            globs << glob.toUpper() << glob;
        }
        out << QString::fromLatin1(row.openName) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool CPaintApp::MatchesOpenFilter(const QString& filter, const QString& fileName)
{
    // The last parentheses are taken, so a format name may contain some of its own. In "ALL FILE
    // (*)" they stand at 9 and 11, which leaves "*".
    const int open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return false;
    for (const QString& pat : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The converted pattern is anchored, so "*.jpg" does not match "a.jpg.txt"; its "*" does
        // not cross a slash either, so pass a bare file name, not a path.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pat),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

BOOL CPaintApp::PromptOpenImage(QString& path)
{
    if (promptOpen) {
        path = promptOpen();
    } else {
        CDlgImageFile dlg(true, QString(), QString(), OpenFilters().join(QStringLiteral(";;")), m_pMainWnd);
        dlg.setWindowTitle(QStringLiteral("Open Bitmap File"));
        // Cancelling empties the caller's path as well; an empty path is what the result below is
        // read from.
        path = dlg.exec() == QDialog::Accepted ? dlg.ChosenPath() : QString();
    }
    return path.isEmpty() ? FALSE : TRUE;
}

void CPaintApp::ShowPreferences(int page) { RunPreferences(*this, page); }

bool CPaintApp::RunNewImageDialog(int& width, int& height, int& background, int& kind)
{
    // The dialog gets the addresses of the caller's variables and, separately, the proposed
    // values; it is built the same way for the test seam.
    CDlgNewImage dlg(&width, &height, &background, &kind,
                     {m_settings.m_nImageWidth, m_settings.m_nImageHeight, m_settings.m_nImageKind,
                      m_settings.m_nImageColor},
                     m_pMainWnd);
    return runNewImageDialog ? runNewImageDialog(dlg) : dlg.exec() == QDialog::Accepted;
}

void CPaintApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OpenDocumentFile(QString());
}

void CPaintApp::OnFileOpen()
{
    QString path;
    if (PromptOpenImage(path) && m_pDocManager)
        m_pDocManager->OpenDocumentFile(path);
}

void CPaintApp::OnFilePrintSetup()
{
    // The set-up changes the printer every later print and preview uses.
    const bool accepted = runPageSetup ? runPageSetup(AppPrinter()) : [this] {
        QPageSetupDialog dlg(&AppPrinter(), m_pMainWnd);
        return dlg.exec() == QDialog::Accepted;
    }();
    // FALSE here, because TRUE would reset the printer the user has just chosen to the default.
    if (accepted)
        BroadcastPrinterChange(FALSE);
}

bool CPaintApp::HasCommandHandler(UINT id) const
{
    // A throwaway CCmdUI: only the answer whether the command is known counts, and the state set
    // on it is discarded.
    CCmdUI probe(id);
    if (UpdateImageSourceCommand(probe))
        return true;
    return id == ID_FILE_NEW || id == ID_FILE_OPEN || id == ID_FILE_PRINT_SETUP || id == ID_WINDOW_CLOSE_ALL
        || id == ID_APP_ABOUT || id == ID_FILE_PREFERENCES || id == ID_FILE_PREFERENCES_NODOC
        || id == ID_FILE_PREFERENCES_BROWSER
        || IsAppScanCommand(id);
}

bool CPaintApp::OnUpdateCommandUI(CCmdUI& cmdUI)
{
    if (UpdateImageSourceCommand(cmdUI))
        return true;
    if (cmdUI.m_nID != ID_WINDOW_CLOSE_ALL)
        return false;
    // Close all is greyed while no document is open, and also when there is no manager.
    cmdUI.Enable(m_pDocManager && !m_pDocManager->Documents().empty());
    return true;
}

bool CPaintApp::OnCloseAll()
{
    // Modified documents are asked about first, as on quitting.
    return m_pMainWnd ? m_pMainWnd->CloseAllDocuments() : true;
}

bool CPaintApp::OnCommand(UINT id)
{
    // The result says whether the command was taken, not whether it succeeded: a cancelled Close
    // all still gives true. Only the colour management and scan commands pass on their handler's
    // own answer.
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); return true;
    case ID_FILE_OPEN: OnFileOpen(); return true;
    case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); return true;
    case ID_WINDOW_CLOSE_ALL: OnCloseAll(); return true;
    case ID_EDIT_PASTE_NEW: OnPasteNewWindow(); return true;
    case ID_EDIT_PASTE_FROM_CLIPBOARD: OnPasteFromSystemClipboard(); return true;
    case ID_PURGE_CLIPBOARD: OnEmptySystemClipboard(); return true;
    case ID_CAPTURE_FULL_SCREEN: case ID_CAPTURE_WINDOW: case ID_CAPTURE_CLIENT: OnCaptureCommand(id); return true;
    case ID_CAPTURE_OBJECT: case ID_CAPTURE_REGION: case ID_CAPTURE_CURSOR: case ID_CAPTURE_MENU: OnCaptureCommand(id); return true;
    case ID_CAPTURE_SETTINGS: OnCaptureSettings(); return true;
    case ID_IMAGE_MERGE: OnImageComposite(); return true;
    case ID_APP_ABOUT: RunAboutBox(m_pMainWnd); return true;
    case ID_FILE_PREFERENCES: case ID_FILE_PREFERENCES_NODOC: ShowPreferences(0); return true;
    case ID_FILE_PREFERENCES_BROWSER: ShowPreferences(1); return true;
    case ID_FILE_COLOR_MANAGEMENT: case ID_FILE_COLOR_MANAGEMENT_NODOC: case ID_FILE_SCAN_SELECT:
    case ID_FILE_SCAN_ACQUIRE: return OnAppScanCommand(id);
    default: return false;
    }
}
