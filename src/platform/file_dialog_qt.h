// The file dialog the program shows for a user's files. Every look it takes
// at the disk (the folder's listing, the name typed, the folder typed) is
// taken on a worker: a folder on a slow mount never holds the window. Names
// that are not UTF-8 are listed as they read and chosen by their own bytes.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class Profile;
class UserFolderModel;

// The choosers of the program's files: each starts where it was last left,
// kept with the program's settings.
enum class FileChooser { None, OpenImage, SaveImage, Composite, Gradients, Brushes };

class UserFileDialog : public QDialog {
    Q_OBJECT
public:
    enum AcceptMode { AcceptOpen, AcceptSave };
    // ExistingFile: what is typed must be there; AnyFile: a new name too.
    enum FileMode { AnyFile, ExistingFile };
    // The list's roles besides the shown name: the row's path (its own
    // bytes) and whether it is a folder.
    enum Role { PathRole = Qt::UserRole + 1, FolderRole };

    // folder: where it starts (empty: where the chooser was last left, else
    // the working folder); filter: name filters separated by ";;".
    explicit UserFileDialog(QWidget* parent = nullptr, const QString& caption = QString(),
                            const QString& folder = QString(), const QString& filter = QString(),
                            FileChooser chooser = FileChooser::None);
    ~UserFileDialog() override;

    void setAcceptMode(AcceptMode mode);
    AcceptMode acceptMode() const { return m_acceptMode; }
    void setFileMode(FileMode mode) { m_fileMode = mode; }
    FileMode fileMode() const { return m_fileMode; }
    // "JPG - JPEG Bitmaps (*.jpg)": the globs in the parentheses (a filter
    // without them is its globs); "*" and "*.*" list every file.
    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const;
    void selectNameFilter(const QString& filter);
    QString selectedNameFilter() const;
    // Added to a name saved without an extension.
    void setDefaultSuffix(const QString& suffix) { m_defaultSuffix = suffix; }
    QString defaultSuffix() const { return m_defaultSuffix; }
    // The files a save under a path writes besides it (a picture's palette),
    // asked on a worker: the replace question names those there already.
    using AlsoWritten = std::function<QStringList(const QString& path)>;
    void setAlsoWritten(AlsoWritten also) { m_alsoWritten = std::move(also); }
    // Shows folder (a path as the program keeps it) and lists it anew.
    void setDirectory(const QString& folder);
    QString directory() const { return m_folder; }
    // A whole path shows its folder and its name in the name field; a bare
    // name goes into the field.
    void selectFile(const QString& name);
    // The path chosen once accepted; before, the name in the field within
    // the folder shown.
    QStringList selectedFiles() const;

    // Puts a caller's panel to the right of the list.
    void AddSidePanel(QWidget* panel);

    // Looks at the name in the field (on a worker): a folder is entered, a
    // file accepted as the modes say, a pattern ("*.bmp") taken as the
    // list's filter, else the user is told.
    void accept() override;
    void done(int result) override;

    // Whether a listing or a look at a typed name is still out.
    bool IsBusy() const;

signals:
    // The list's current row changed to the file or folder at path.
    void currentChanged(const QString& path);
    void filterSelected(const QString& filter);
    // The folder shown has been listed whole (or could not be).
    void directoryLoaded(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Listing;
    struct Look;
    void ListPiece(int generation, std::shared_ptr<Listing> listing);
    void OnPiece(int generation, const std::shared_ptr<Listing>& listing);
    void ApplyFilter();
    void FillLookIn();
    void EnterFolder(const QString& folder);
    void GoToParent();
    void MovePage(int direction);
    void DropNameLook();
    void GoToTyped(const QString& shown);
    void Activate(const QModelIndex& index);
    void OnCurrentRow(const QModelIndex& index);
    void StartLook(const QString& typed, bool folderOnly);
    void OnLook(int check, const Look& look, bool folderOnly);
    QString NameAsTyped() const;

    AcceptMode m_acceptMode = AcceptOpen;
    FileMode m_fileMode = ExistingFile;
    QString m_defaultSuffix;
    AlsoWritten m_alsoWritten;
    QString m_folder;
    QString m_chosen;
    // The name last put in the field (from the list or selectFile) and its
    // own bytes: kept as long as the field shows it.
    QString m_fieldShown, m_fieldName;
    int m_nListing = 0;
    int m_nLook = 0;
    bool m_bListing = false;
    bool m_bLooking = false;
    bool m_bOwnTitle = false; // titled by its mode
    bool m_bNameLook = false; // the look out is of the name field's
    bool m_bStarting = true; // the folder shown is the one it started in
    FileChooser m_chooser = FileChooser::None;
    std::shared_ptr<std::atomic<bool>> m_listCancel;

    UserFolderModel* m_model = nullptr;
    QComboBox* m_lookIn = nullptr;
    QToolButton* m_toParent = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_types = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QGridLayout* m_grid = nullptr;
};

// One file chosen in such a dialog, modal (save: a name to save under, with
// defaultSuffix when the user typed none), from folder (empty: as the dialog
// starts; a save starts in the user's home instead of the program's own data
// folders) and among the names filter matches; empty when the user cancelled.
QString ChooseUserFile(QWidget* parent, const QString& title, bool save, const QString& filter,
                       const QString& folder = QString(), const QString& defaultSuffix = QString(),
                       FileChooser chooser = FileChooser::None);

// Each chooser's last folder, read with the program's settings at its start
// and written with them at its end (the dialogs keep them in memory between).
void LoadFileChooserFolders(Profile& profile);
void SaveFileChooserFolders(Profile& profile);

// Asks the user whether the file at path (there already) may be replaced.
bool AskToReplaceUserFile(const QString& path);
// Asks once whether a save under path may replace the files there already
// (path itself among them or not); true when none is.
bool AskToReplaceUserFiles(const QString& path, const QStringList& there);
