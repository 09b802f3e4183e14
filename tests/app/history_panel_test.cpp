// The History panel's pictures and rows: each action shows its tool's
// picture (grey for the steps that can be redone), and a name wider than
// the panel ends in an ellipsis.
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "../controls/wait_for.h"
#include "../image_rules.h"

#include "app/history_bar.h"
#include "app/paint_doc.h"
#include "image/paint_image.h"
#include "controls/tool_art.h"
#include "image/history_code.h"
#include "image/undo.h"
#include "res/menus/command_ids.h"

namespace {

bool Blank(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

TEST(HistoryIcons, EachActionShowsItsToolsPictureAndRedoRowsAGreyOne)
{
    const std::vector<QPixmap>& normal = HistoryIcons(false);
    const std::vector<QPixmap>& grey = HistoryIcons(true);
    ASSERT_EQ(normal.size(), 24u);
    ASSERT_EQ(grey.size(), 24u);
    EXPECT_TRUE(Blank(normal[0].toImage()));

    // The history code of a tool's step shows that tool's picture.
    const struct {
        int code;
        UINT tool;
    } tools[] = {{8, ID_TOOL_RECT_SELECT}, {12, ID_TOOL_MAGIC_WAND}, {21, ID_TOOL_PENCIL},
                 {25, ID_TOOL_STAMP},      {32, ID_TOOL_GRADIENT},   {39, ID_TOOL_CROP},
                 {45, ID_TOOL_TEXT},       {26, ID_TOOL_PHOTO_BRUSH}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.code);
        const QImage want = ToolPicture(t.tool)
                                .scaled(23, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(normal[std::size_t(GetUndoActionIcon(t.code))].toImage().convertToFormat(QImage::Format_ARGB32), want);
    }

    // Every picture is drawn, no two alike, and its grey twin has the same
    // shape without colour.
    for (std::size_t i = 1; i < 24; ++i) {
        SCOPED_TRACE(i);
        const QImage a = normal[i].toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage g = grey[i].toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(a.size(), QSize(23, 22));
        EXPECT_FALSE(Blank(a));
        for (std::size_t j = 1; j < i; ++j)
            EXPECT_NE(a, normal[j].toImage().convertToFormat(QImage::Format_ARGB32)) << j;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 23; ++x) {
                const QRgb p = g.pixel(x, y);
                ASSERT_EQ(qAlpha(p), qAlpha(a.pixel(x, y)));
                if (qAlpha(p) == 255) {
                    ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                }
            }
    }
}

TEST(HistoryPanel, ALongNameEndsInAnEllipsisAtThePanelsWidth)
{
    // The panel at its default width; the list's page holds the rows shown.
    CHistoryBar bar;
    bar.resize(198, 138);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    CIconListBox* list = bar.Dialog()->List();
    const int codes[] = {2, 22, 25, UNDO_FILTER_CAMERA_ENHANCE, 43, 60};
    for (int code : codes)
        list->AddString(GetUndoActionName(code), GetUndoActionIcon(code));
    list->setCurrentRow(3);
    ASSERT_SOON(list->viewport()->width() > 0, 10000);
    const QFontMetrics fm(list->font());
    const int room = list->viewport()->width() - 23 - 7;
    bool someCut = false;
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        const QString whole = QString::fromStdString(GetUndoActionName(codes[row]));
        const QString shown = list->ShownText(row);
        EXPECT_LE(fm.horizontalAdvance(shown), room) << shown.toStdString();
        if (fm.horizontalAdvance(whole) <= room) {
            EXPECT_EQ(shown, whole);
        } else {
            someCut = true;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
        }
    }
    EXPECT_TRUE(someCut) << "the camera enhancement's name is wider than the panel";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// A History jump checks the image's rules as a command does: a step whose
// restore left the display apart from the base is named at once.
TEST(HistoryPanel, AJumpChecksTheImageRules)
{
    std::vector<std::string> broken;
    SetImageRuleHandler([&](const std::string& rule) { broken.push_back(rule); });
    struct BreakingStep : UndoStep {
        int Restore(CPaintImage& image, int) override
        {
            image.m_bmpDisplay.RowPtr(0)[0] ^= 0xFF; // behind the base's back
            return 1;
        }
    };
    CPaintDoc doc;
    doc.m_pImage = new CPaintImage;
    CPaintImage& image = *doc.m_pImage;
    ASSERT_TRUE(image.Create(8, 6, 0, 2));
    ASSERT_NE(PushUndoStep(&image, UNDO_PENCIL, std::make_unique<BreakingStep>()), nullptr);
    CDlgHistory history;
    history.SetDocument(&doc);
    EXPECT_TRUE(broken.empty());
    history.OnSelChange(0);
    FailOnBrokenImageRules();
    EXPECT_EQ(image.m_nHistoryIndex, 0);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].find("apart from the base"), std::string::npos) << broken[0];
}
