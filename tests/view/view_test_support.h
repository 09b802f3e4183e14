// Shared pieces of the view tests: a document with an image made by hand,
// a tool that logs its calls, shell hooks that record what the view asks,
// and the dialogs' controls by id.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "app/paint_doc.h"
#include "image/history_code.h"
#include "image/paint_image.h"
#include "tools/paint_tool.h"
#include "view/paint_view.h"
#include "view/view_shell_hooks.h"

// Pixel (x, y) of the test pattern.
inline COLORREF PatternColor(int x, int y) { return RGB(x % 256, y % 256, (x / 256 + y / 256) * 40 % 256); }

// Builds a 24-bit image filled with PatternColor and stores it in doc as a raw pointer. The
// pointer returned is that same object, so a test can go on adjusting the document's image through
// it.
inline CPaintImage* MakeImage(CPaintDoc& doc, int w, int h)
{
    auto* image = new CPaintImage;
    Bitmap pixels;
    pixels.Create(w, h, 24);
    // PutPixelColor takes the row first while PatternColor takes x first; swapping either pair
    // would transpose the pattern.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.PutPixelColor(y, x, PatternColor(x, y));
    image->SetDisplayBitmap(std::move(pixels));
    image->m_nBitsPerPixel = 24;
    doc.m_pImage = image;
    return image;
}

// A view of doc whose client area is exactly w x h.
inline std::unique_ptr<CPaintView> MakeView(CPaintDoc& doc, int w, int h)
{
    auto view = std::make_unique<CPaintView>(&doc);
    // A frame would take its width out of the viewport, and the client area would be smaller than
    // w x h.
    view->setFrameShape(QFrame::NoFrame);
    view->resize(w, h);
    view->show();
    return view;
}

// A document whose true-colour image has its first History row, in an
// active view of viewW x viewH.
struct ViewScene {
    // The image has its colour mode and first History row before the view is created and
    // activated, so the view never sees a half-prepared document.
    ViewScene(int w, int h, int viewW, int viewH)
    {
        image = MakeImage(doc, w, h);
        image->m_nColorMode = 4;
        image->StartHistory(UNDO_NEW_IMAGE);
        view = MakeView(doc, viewW, viewH);
        view->OnActivateView(true);
    }
    ~ViewScene()
    {
        // A test may have reset view already, so the deactivation that pairs with the
        // constructor's activation is skipped then.
        if (view)
            view->OnActivateView(false);
    }
    bool Enabled(UINT id)
    {
        // Asks the view as a menu update would: the handler sets the state on ui, which is then
        // read back.
        CCmdUI ui(id);
        view->OnUpdateCommandUI(ui);
        return ui.m_bEnabled;
    }
    // Declared before view, so it is destroyed after it; the view was given a pointer to this
    // document.
    CPaintDoc doc;
    CPaintImage* image = nullptr;
    std::unique_ptr<CPaintView> view;
};

// A dialog's control, found by its id as the dialogs name them.
template <class T>
T* Child(QWidget& w, int id)
{
    // The id in decimal is matched against the object name, so id 12 looks for "12". The result is
    // null when no descendant of type T has that name.
    return w.findChild<T*>(QString::number(id));
}

// Typing replaces the field's text, as a user selecting it all would.
inline void Retype(QLineEdit* e, const QString& text)
{
    // The first key typed replaces the selection. With an empty text no key is sent, and the old
    // content stays.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Renders the widget itself rather than reading the screen. In RGB32 the alpha reads as 0xFF, so
// pixels compare equal to qRgb values.
inline QImage Grab(CPaintView& view) { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Writes one line per call into a log owned by the caller. Several tools can share that log, which
// then shows the order of calls across them; the name at the start of each line tells them apart.
// The log is held by reference and must outlive the tool.
class LoggingTool : public CPaintTool {
public:
    LoggingTool(ToolId id, std::string name, std::vector<std::string>& log)
        : CPaintTool(id), m_name(std::move(name)), m_log(log), m_use(*this)
    {
    }
    // Left button down and up go on to the base class after logging, so its own handling still
    // runs; the other mouse handlers stop at the log.
    void OnLButtonDown(ToolHost* v, UINT f, CPoint p) override { Log("LDown", f, p); CPaintTool::OnLButtonDown(v, f, p); }
    void OnLButtonUp(ToolHost* v, UINT f, CPoint p) override { Log("LUp", f, p); CPaintTool::OnLButtonUp(v, f, p); }
    void OnLButtonDblClk(ToolHost*, UINT f, CPoint p) override { Log("LDbl", f, p); }
    void OnMouseMove(ToolHost*, UINT f, CPoint p) override { Log("Move", f, p); }
    void OnRButtonDown(ToolHost*, UINT f, CPoint p) override { Log("RDown", f, p); }
    void OnRButtonUp(ToolHost*, UINT f, CPoint p) override { Log("RUp", f, p); }
    void OnKeyDown(UINT c, UINT, UINT) override { m_log.push_back(m_name + ".KeyDown " + std::to_string(c)); }
    void OnKeyUp(UINT c, UINT, UINT) override { m_log.push_back(m_name + ".KeyUp " + std::to_string(c)); }
    BOOL OnSetCursor(ToolHost*, UINT) override
    {
        m_log.push_back(m_name + ".SetCursor");
        // The test chooses through setsCursor whether the tool claims to have set the cursor.
        return setsCursor;
    }
    void OnTimer(ToolHost*, UINT id) override { m_log.push_back(m_name + ".Timer " + std::to_string(id)); }
    void Activate() override { m_log.push_back(m_name + ".Activate"); }
    void Deactivate() override { m_log.push_back(m_name + ".Deactivate"); }

    BOOL setsCursor = FALSE;

private:
    void Log(const char* what, UINT f, CPoint p)
    {
        // For a tool named "A", flags 1 and point (10, 20), LDown gives "A.LDown 1 10,20".
        m_log.push_back(m_name + "." + what + " " + std::to_string(f) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    // Last member, so it is constructed after the name and log reference are ready and destroyed
    // before they go.
    ScopedToolOverride m_use;
};

// Installs itself as the shell hooks for its lifetime. The destructor sets them to null instead of
// restoring earlier ones, so two of these must not overlap. Fields keep the latest value or a
// count of calls, and some are also the answers the view gets.
class RecordingHooks : public ViewShellHooks {
public:
    RecordingHooks() { SetViewShellHooks(this); }
    ~RecordingHooks() override { SetViewShellHooks(nullptr); }

    void ShowOptionPanel(OptionPanel p) override { panel = p; }
    void SetPanelPicture(OptionPanel, int id) override { picture = id; }
    void SetArtPanelTexts(const std::string& n, const std::string* c, bool shown) override
    {
        artName = n;
        // A null caption is stored as an empty string, so artCaption alone can't tell the two
        // apart.
        artCaption = c ? *c : std::string();
        artCaptionShown = shown;
    }
    // ShowBrushBox writes the same flag, so the view's next question sees the effect of its own
    // request.
    bool IsBrushBoxVisible() const override { return brushBoxVisible; }
    void ShowBrushBox(bool show) override { brushBoxVisible = show; }
    void ShowBrushPage(BrushPage p) override { page = p; }
    void SetStatusText(int pane, const std::string& text) override { status[pane] = text; }
    void SetZoomListText(const std::string& text) override { zoomList = text; }
    void StartImageDrag(CPaintView*) override { ++drags; }
    bool IsResizeFrameChecked() const override { return resizeFrame; }
    CSize FitChildFrame(CPaintView*, CSize s) override
    {
        // The size goes back unchanged, as if the frame could take whatever was asked.
        ++fits;
        return s;
    }
    void UpdateFrameTitle(CPaintView*) override { ++titles; }

    OptionPanel panel = OptionPanel::None;
    int picture = 0;
    std::string artName, artCaption;
    bool artCaptionShown = false;
    bool brushBoxVisible = false;
    BrushPage page = BrushPage::Library;
    std::map<int, std::string> status;
    std::string zoomList;
    int drags = 0;
    bool resizeFrame = false;
    int fits = 0;
    int titles = 0;
};
