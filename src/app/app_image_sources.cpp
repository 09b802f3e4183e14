#include "app/app_image_sources.h"

#include <new>

#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "app/paint_doc.h"
#include "image/paint_image.h"
#include "platform/bitmap.h"

CPaintDoc* OpenReadyImage(CPaintImage* image)
{
    if (!image)
        return nullptr;
    CDocManager* mgr = theApp.EnsureDocManager();
    // Activating the new view recomputes both from the placeholder image.
    const unsigned int colors = g_nImageColors;
    RGBQUAD* const palette = g_pImagePalette;

    theApp.m_nNewWidth = image->m_bmpDisplay.GetWidth();
    theApp.m_nNewHeight = image->m_bmpDisplay.GetHeight();
    theApp.m_bCreateBlank = TRUE;
    CPaintDoc* doc = nullptr;
    try {
        doc = mgr->OpenDocumentFile();
    } catch (const std::bad_alloc&) {
        doc = nullptr;
    }
    if (!doc) {
        theApp.m_bCreateBlank = FALSE;
        delete image;
        return nullptr;
    }
    doc->AdoptCreatedImage(image); // resets m_bCreateBlank

    g_nImageColors = colors;
    if (palette)
        g_pImagePalette = palette;
    // The panels bound themselves to the placeholder while the window opened.
    if (CMainFrame* frame = theApp.m_pMainWnd; frame && frame->GetActiveDocument() == doc)
        emit frame->activeDocumentChanged(doc);
    return doc;
}

BOOL RecordFirstHistoryStep(CPaintImage& image, int code)
{
    return image.StartHistory(code);
}

CPaintDoc* OpenBitmapAsDocument(Bitmap&& bmp, int historyCode)
{
    if (!bmp.IsAllocated())
        return nullptr;
    auto* image = new CPaintImage;
    try {
        if (bmp.GetBitsPerPixel() != 24 && bmp.ColorRes(24) != BITMAP_SUCCESS) {
            delete image;
            return nullptr;
        }
        image->SetDisplayBitmap(std::move(bmp));
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    image->m_nBitsPerPixel = 24;
    image->m_nColorMode = 4;
    image->m_bIndexed = FALSE;
    image->SetPaletteTable({});
    g_nImageColors = CPaintImage::ColorCountForBits(24);
    g_pImagePalette = nullptr;
    CPaintDoc* doc = OpenReadyImage(image);
    if (doc)
        RecordFirstHistoryStep(*doc->GetImage(), historyCode);
    return doc;
}
