// The Histories a refused step must keep whole, made and checked alike by
// the command table and the tool table.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "image/image_commands.h"
#include "image/undo.h"
#include "image_fixtures.h"

namespace image_test {

// No rows (a picture whose first row found no memory, as a paste as a new
// picture may leave it: its current row is 0), below its depth, with a redo row, and full (depth 3, the undo list at its
// longest).
enum class KeptHistory { None, Short, Redo, Full };
inline constexpr KeptHistory kKeptHistories[] = {KeptHistory::None, KeptHistory::Short, KeptHistory::Redo,
                                                 KeptHistory::Full};

inline const char* KeptHistoryName(KeptHistory h)
{
    return h == KeptHistory::None   ? ", no History rows"
           : h == KeptHistory::Redo ? ", a redo row"
           : h == KeptHistory::Full ? ", a full History"
                                    : "";
}

// A 12 x 9 pattern with that History; select (a lift, a paste) comes
// between the fills and the redo row.
inline void MakeKeptHistory(CPaintImage& img, KeptHistory h, const std::function<void(CPaintImage&)>& select)
{
    img.SetHistoryDepth(3);
    MakePattern(img, 12, 9);
    ASSERT_TRUE(img.StartHistory(UNDO_NEW_IMAGE));
    if (h == KeptHistory::None) {
        FreeUndoList(&img, 0, img.m_undoList);
        img.m_nHistoryIndex = 0;
    }
    // Four fills after the first row: the depth and the newest step.
    for (int i = 0; h == KeptHistory::Full && i < 4; ++i)
        ASSERT_TRUE(imagecmd::FillImage(img, RGB(40 * i, 90, 200), 0, 50));
    if (select)
        select(img);
    if (h == KeptHistory::Redo) {
        ASSERT_TRUE(imagecmd::FillImage(img, RGB(90, 40, 20), 0, 50));
        ASSERT_TRUE(UndoLastStep(&img));
    }
}

// A History panel, asking for no memory, that starts from img's rows.
inline void ListenAsPanel(CPaintImage& img, RecordingObserver& panel)
{
    panel.rows = img.GetHistoryCodes();
    panel.rows.reserve(16);
    panel.current = img.m_nHistoryIndex;
    img.AddObserver(&panel);
}

// After a refusal: img as before, the panel never heard of the step, and
// the rows given back still hold their pixels.
inline void ExpectHistoryKept(CPaintImage& img, const ImageSnapshot& before, const RecordingObserver& panel,
                              KeptHistory h)
{
    before.ExpectSame(img);
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(panel.rows, before.history);
    EXPECT_EQ(panel.current, before.index);
    if (h == KeptHistory::Redo) {
        EXPECT_TRUE(RedoLastStep(&img));
        EXPECT_TRUE(UndoLastStep(&img));
    } else if (h == KeptHistory::Full) {
        EXPECT_TRUE(JumpToHistoryRow(&img, 0));
        EXPECT_TRUE(JumpToHistoryRow(&img, before.index));
    }
    before.ExpectSame(img);
}

} // namespace image_test
