// Qt's file dialog as the program shows it: every text Korean (Qt's
// translation and ours where it has none) and the columns wide enough for
// what they hold.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

#include "platform/translations_qt.h"

namespace {

// Installs the program's translation for one test and takes it away after.
struct KoreanQt {
    QLocale saved;
    KoreanQt() { EXPECT_TRUE(InstallQtKoreanTranslation(*qApp)); }
    ~KoreanQt()
    {
        for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QLocale::setDefault(saved);
    }
};

void Write(const QString& path, qint64 bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST(StandardDialogs, KoreanFallbacksAndSizes)
{
    EXPECT_EQ(KoreanFallbackText("QAbstractFileIconProvider", "Folder"), QStringLiteral("파일 폴더"));
    EXPECT_EQ(KoreanFallbackText("QFileDialog", "Save"), QStringLiteral("저장"));
    EXPECT_TRUE(KoreanFallbackText("QFileDialog", "no such text").isEmpty());
    EXPECT_EQ(KoreanFileSize(512), QStringLiteral("512 바이트"));
    EXPECT_EQ(KoreanFileSize(3000), QStringLiteral("2.93 KB"));
    EXPECT_EQ(KoreanFileSize(3000000), QStringLiteral("2.86 MB"));
}

TEST(StandardDialogs, FileDialogIsKoreanThroughoutAndFitsItsColumns)
{
    KoreanQt korean;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("사진")));
    Write(dir.filePath(QStringLiteral("a.png")), 3000);
    Write(dir.filePath(QStringLiteral("b.bmp")), 3000000);
    Write(dir.filePath(QStringLiteral("c.txt")), 12);

    for (QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dlg(nullptr, QString(), dir.path(), QStringLiteral("모든 파일 (*)"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(mode);
        dlg.setViewMode(QFileDialog::Detail);
        dlg.resize(700, 420);
        ApplyFileDialogLook(dlg); // what the program's hook does as a file dialog shows
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        auto cell = [&](int row, int column) {
            return model->index(row, column, view->rootIndex()).data().toString();
        };
        // the sizes are read in the background
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (model->rowCount(view->rootIndex()) != 4)
                    return false;
                for (int r = 0; r < 4; ++r)
                    if (cell(r, 0) != QStringLiteral("사진") && cell(r, 1).isEmpty())
                        return false;
                return true;
            },
            10000));
        QCoreApplication::processEvents();

        // Nothing English: headers, cells (the file names aside), labels, buttons,
        // tips. A text with Korean in it may still name a format ("PNG 그림").
        const QRegularExpression english(QStringLiteral("^[^\\x{AC00}-\\x{D7A3}]*[A-Za-z]{3,}[^\\x{AC00}-\\x{D7A3}]*$"));
        QStringList shown;
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            if (!view->isColumnHidden(c))
                shown << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < 4; ++r)
            for (int c = 1; c < 4; ++c)
                shown << cell(r, c);
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->isVisible())
                shown << l->text();
        for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
            if (b->isVisible())
                shown << b->text() << b->toolTip();
        for (const QString& text : shown)
            EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
        int folderRow = -1;
        for (int r = 0; r < 4; ++r)
            if (cell(r, 0) == QStringLiteral("사진"))
                folderRow = r;
        ASSERT_GE(folderRow, 0);
        EXPECT_EQ(cell(folderRow, 2), QStringLiteral("파일 폴더"));

        // Every column as wide as its widest cell; the name column takes the rest.
        const QFontMetrics fm = view->fontMetrics();
        for (int c = 0; c < 4; ++c) {
            if (view->isColumnHidden(c))
                continue;
            for (int r = 0; r < 4; ++r)
                EXPECT_GE(view->columnWidth(c), fm.horizontalAdvance(cell(r, c)) + 6)
                    << "column " << c << " " << cell(r, c).toStdString();
        }
        dlg.reject();
    }
}
