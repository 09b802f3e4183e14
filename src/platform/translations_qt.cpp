#include "platform/translations_qt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QTreeView>

#include <cstring>

namespace {

QLocale Korean() { return QLocale(QLocale::Korean, QLocale::SouthKorea); }

// Texts of the file dialogs that Qt's Korean translation leaves in English.
struct Fallback {
    const char* context;
    const char* source;
    const char* korean;
};
const Fallback kFallbacks[] = {
    {"QAbstractFileIconProvider", "Folder", "파일 폴더"},
    {"QAbstractFileIconProvider", "Drive", "드라이브"},
    {"QAbstractFileIconProvider", "File", "파일"},
    {"QAbstractFileIconProvider", "%1 File", "%1 파일"},
    {"QAbstractFileIconProvider", "Alias", "바로 가기"},
    {"QAbstractFileIconProvider", "Shortcut", "바로 가기"},
    {"QAbstractFileIconProvider", "Unknown", "알 수 없음"},
    {"QFileDialog", "Save", "저장"},
};

// Asked after Qt's own translation (installed first, so searched last).
class FallbackTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return KoreanFallbackText(context, sourceText);
    }
    bool isEmpty() const override { return false; }
};

// The file system model's sizes and dates in the Korean form; everything
// else as the model gives it.
class KoreanFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 1)
                return files->isDir(source) ? QString() : KoreanFileSize(files->size(source));
            return Korean().toString(files->lastModified(source), QStringLiteral("yyyy-MM-dd AP h:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The detail view's columns as wide as their contents; the name takes what is left.
void FitColumns(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    const int columns = view->model()->columnCount(view->rootIndex());
    int others = 0;
    for (int c = 1; c < columns; ++c) {
        if (view->isColumnHidden(c))
            continue;
        view->resizeColumnToContents(c);
        others += view->columnWidth(c);
    }
    view->resizeColumnToContents(0);
    const int room = view->viewport()->width() - others;
    if (view->columnWidth(0) < room)
        view->setColumnWidth(0, room);
}

class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                ApplyFileDialogLook(*dialog);
        return false;
    }
};

} // namespace

QString KoreanFallbackText(const char* context, const char* sourceText)
{
    if (!context || !sourceText)
        return {};
    for (const Fallback& f : kFallbacks)
        if (std::strcmp(f.context, context) == 0 && std::strcmp(f.source, sourceText) == 0)
            return QString::fromUtf8(f.korean);
    return {};
}

QString KoreanFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 바이트").arg(bytes);
    QString text = Korean().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
    text.replace(QStringLiteral("kB"), QStringLiteral("KB"));
    return text;
}

bool InstallQtKoreanTranslation(QCoreApplication& app)
{
    // The user interface is Korean whatever the system's locale is.
    QLocale::setDefault(Korean());
    app.installTranslator(new FallbackTranslator(&app));
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(Korean(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return app.installTranslator(translator);
}

void ApplyFileDialogLook(QFileDialog& dialog)
{
    if (dialog.testOption(QFileDialog::DontUseNativeDialog) == false && dialog.findChild<QTreeView*>() == nullptr)
        return; // a native dialog has no widgets of ours to adjust
    if (dialog.property("paintLook").toBool())
        return;
    dialog.setProperty("paintLook", true);
    if (!dialog.proxyModel())
        dialog.setProxyModel(new KoreanFileModel(&dialog));
    QPointer<QFileDialog> guard(&dialog);
    if (auto* files = dialog.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [guard] {
            if (guard)
                FitColumns(guard);
        });
    FitColumns(&dialog);
}

void InstallFileDialogLook(QCoreApplication& app) { app.installEventFilter(new FileDialogWatcher(&app)); }
