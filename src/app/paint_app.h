// The application object: start-up, the settings record, the fields through
// which commands hand a ready image to a new document, and the file commands
// New, Open and Printer set-up.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

#include "platform/command_target.h"

#include "app/paint_settings.h"

class CDlgNewImage;
class CDocManager;
class CMainFrame;
class CSplashWnd;
class QPrinter;
class QWidget;

// Carries the printer-changed broadcast; nothing listens to it yet.
class CPrinterNotifier : public QObject {
    Q_OBJECT
signals:
    void printerChanged();
};

// The Qt application with one last net under every event handler and slot:
// an exception that reaches it (memory running out where nothing closer
// caught it) is reported to the user and the program goes on with its
// documents, instead of ending in std::terminate.
class CPaintApplication : public QApplication {
public:
    CPaintApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // The net itself: runs deliver (an event's delivery) and returns what it
    // returns; an exception out of it gives false and the message, shown
    // once after the event (a burst of failing events gives one).
    template <class Deliver>
    static bool DeliverGuarded(Deliver&& deliver) noexcept
    {
        try {
            return deliver();
        } catch (...) {
            ReportEscaped(std::current_exception());
            return false;
        }
    }
    static void ReportEscaped(std::exception_ptr error) noexcept;
};

class CPaintApp : public CommandTarget {
public:
    CPaintApp();
    ~CPaintApp() override;

    // Runs the start-up sequence; false ends the process (exit code in *exitCode).
    BOOL InitInstance(const QStringList& args, int* exitCode = nullptr);
    // Saves what start-up loaded that is not saved by the frame (recent files).
    void ExitInstance();

    // The document manager (made once) and the frame that shows its documents.
    CDocManager* EnsureDocManager();
    void AttachFrame(CMainFrame* frame);

    void BroadcastPrinterChange(BOOL update);
    // Runs the open dialog; TRUE and the chosen path after OK.
    BOOL PromptOpenImage(QString& path);
    void ShowPreferences(int page);
    // Asks for the new image's size, background and kind, starting from the
    // values the settings propose; false when cancelled.
    bool RunNewImageDialog(int& width, int& height, int& background, int& kind);

    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    // Close all: asks about each modified document, then closes every
    // window; false when the user cancelled.
    bool OnCloseAll();

    bool OnCommand(UINT id) override;
    bool HasCommandHandler(UINT id) const override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;

    // The open dialog's filter: "ALL FILE" and 21 formats, as Qt filter strings.
    static QStringList OpenFilters();
    // Whether a file name matches one filter entry (case-insensitively).
    static bool MatchesOpenFilter(const QString& filter, const QString& fileName);
    // Whether the command line asks for the embedding or automation switch.
    static bool IsAutomationSwitch(const QStringList& args);

    // Test seam for the open dialog: returns the chosen path, empty on cancel.
    std::function<QString()> promptOpen;
    // Test seam for the page set-up dialog: true when accepted.
    std::function<bool(QPrinter&)> runPageSetup;
    // Test seam for the New Image dialog: runs it, true when accepted.
    std::function<bool(CDlgNewImage&)> runNewImageDialog;

    CPaintSettings m_settings;
    BOOL m_bImageSupplied = FALSE;
    BOOL m_bCreateBlank = FALSE;
    int m_nNewWidth = 0;
    int m_nNewHeight = 0;
    // Made on first use, once the Qt application exists.
    CPrinterNotifier* PrinterNotifier();

    CDocManager* m_pDocManager = nullptr;
    CMainFrame* m_pMainWnd = nullptr;

private:
    std::unique_ptr<CDocManager> m_docManager;
    CPrinterNotifier* m_pPrinterNotifier = nullptr;
};

extern CPaintApp theApp;
