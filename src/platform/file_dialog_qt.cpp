#include "platform/file_dialog_qt.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

// Names a file's type from its name alone, with the generic icons: Qt's own
// provider reads the head of every file without a known extension to guess
// it, and the list asks it on the window's thread.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return m_generic.icon(type); }
    // (What the list's worker found out: nothing is asked of the disk here.)
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }

private:
    QFileIconProvider m_generic;
};

// The list's flags without Qt's look at who may write each file (an access()
// per row, on the window's thread): every name may be renamed and every
// folder take a new one, and one the user may not change says so when tried.
class FlagsFromTheListing : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? ListingFlags(mapToSource(index)) : Qt::NoItemFlags;
    }
    // Sorted as the list sorts itself (folders first), not by the text shown.
    void sort(int column, Qt::SortOrder order) override
    {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }
};

} // namespace

Qt::ItemFlags ListingFlags(const QModelIndex& source)
{
    if (!source.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (source.column() == 0)
        flags |= Qt::ItemIsEditable;
    const auto* files = qobject_cast<const QFileSystemModel*>(source.model());
    if (files && files->isDir(source))
        flags |= Qt::ItemIsDropEnabled;
    else
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

void KeepFileDialogOffTheDisk(QFileDialog& dialog)
{
    static QAbstractFileIconProvider* const names = new NameOnlyIconProvider; // shared by every dialog
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog.setIconProvider(names);
    dialog.setProxyModel(new FlagsFromTheListing(&dialog));
}

QString ChooseUserFile(QWidget* parent, const QString& title, bool save, const QString& filter, const QString& folder,
                       const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, folder, filter);
    KeepFileDialogOffTheDisk(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
