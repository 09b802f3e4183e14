/*
 * Checks the font combo at two levels. BuildFontFamilyList gets a made-up list, filter and
 * collator, so its result does not depend on the installed fonts; the fixture's tests run a real
 * CFontCombo in an exposed window against the fonts of the machine. Those need the Nanum families
 * present and a platform that shows windows and grants focus.
 */
#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "wait_for.h"

#include "controls/font_combo.h"

namespace {

TEST(FontFamilies, OnceEachScalableOnlyInCollationOrder)
{
    // The input is unsorted, with beta and Gamma twice and 돋움 ahead of 나눔고딕. Plain code-unit order
    // would put Gamma before beta, so beta in second place shows that the collator does the
    // sorting.
    const QStringList raw = {"Gamma", "beta", "Fixed Bitmap", "Alpha", "beta", "Gamma",
                             QStringLiteral("돋움"), QStringLiteral("나눔고딕")};
    const QStringList out = BuildFontFamilyList(
        raw, [](const QString& f) { return f != "Fixed Bitmap"; }, QCollator(QLocale(QLocale::English)));
    EXPECT_EQ(out, (QStringList{"Alpha", "beta", "Gamma", QStringLiteral("나눔고딕"), QStringLiteral("돋움")}));
}

class FontComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(300, 100);
        combo = new CFontCombo(&owner);
        combo->Create(QRect(10, 10, 160, 380), &owner, 0x1208);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QWidget owner;
    CFontCombo* combo = nullptr;
};

TEST_F(FontComboTest, ListsInstalledFamiliesOnce)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.removeDuplicates(), 0);
    EXPECT_TRUE(items.contains("NanumGothic")) << "fonts-nanum is installed by scripts/setup";
    for (const QString& f : items) EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(f)) << f.toStdString();

    // A Windows face that is not installed selects the face it maps to.
    EXPECT_GE(combo->SelectFace(QStringLiteral("굴림체")), 0);
    EXPECT_EQ(combo->currentText(), "NanumGothicCoding");
    EXPECT_EQ(combo->SelectFace(QStringLiteral("NanumMyeongjo")), combo->findText("NanumMyeongjo"));
}

TEST_F(FontComboTest, PreviewBesideTheHighlightedRowAndHiddenOnClose)
{
    const int row = combo->findText("NanumGothic");
    ASSERT_GE(row, 0);
    combo->setCurrentIndex(row);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(row, 0));
    ASSERT_SOON(combo->Preview()->isVisible(), 1500);
    EXPECT_EQ(combo->Preview()->Text(), "NanumGothic");
    const QRect popup = list->window()->geometry();
    const QPoint rowTop = list->viewport()->mapToGlobal(list->visualRect(list->currentIndex()).topLeft());
    // Five pixels right of the popup and level with the row: a popup at x = 10 and 160 wide puts
    // the preview at x = 175.
    EXPECT_EQ(combo->Preview()->pos(), QPoint(popup.x() + popup.width() + 5, rowTop.y()));

    // The same family again neither moves nor repaints the preview.
    const int paints = combo->Preview()->PaintCount();
    const QPoint at = combo->Preview()->pos();
    combo->CheckPreview();
    EXPECT_EQ(combo->Preview()->PaintCount(), paints);
    EXPECT_EQ(combo->Preview()->pos(), at);

    combo->hidePopup();
    EXPECT_FALSE(combo->Preview()->isVisible());
}

TEST_F(FontComboTest, CloseUpWithoutSelectionRestoresTheTextAtFocus)
{
    auto* other = new QLineEdit(&owner);
    other->move(200, 10);
    other->show();
    other->setFocus();
    ASSERT_SOON(other->hasFocus(), 5000);
    // The selection comes before setFocus because the text to be restored is the one the combo
    // holds when it gains focus. The line edit has the focus until then, so the combo really gains
    // it.
    combo->setCurrentIndex(combo->findText("NanumGothic"));
    combo->setFocus();
    ASSERT_SOON(combo->hasFocus(), 5000);
    combo->setCurrentIndex(-1); // as after selecting a face that is not installed
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), "NanumGothic");
}

} // namespace
