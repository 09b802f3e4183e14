// The file dialog for choosing an image, with a panel beside the list that
// previews the selected file (decoded in the background, so the dialog
// never waits for it), a switch for the preview and a button for the
// image/system information box.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "app/image_preview.h"
#include "platform/file_dialog_qt.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The preview frame: the picture centred, a crossed frame while the preview
// is off, or "no preview" for a file that could not be read.
class CPreviewFrame : public QFrame {
public:
    enum class State { Empty, Crossed, Picture, NoPreview };
    explicit CPreviewFrame(QWidget* parent = nullptr);
    // message: the text of the NoPreview state ("미리보기 없음" when empty).
    void SetState(State state, const QImage& image = QImage(), const QString& message = QString());
    State GetState() const { return m_state; }
    QString Message() const;
    const QImage& Picture() const { return m_image; }
    // The area the picture may fill (the client rectangle shrunk by 2).
    QRect PreviewRect() const { return contentsRect().adjusted(2, 2, -2, -2); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state = State::Empty;
    QImage m_image;
    QString m_message;
};

class CDlgImageFile : public UserFileDialog {
    Q_OBJECT
public:
    // bOpen: an open dialog (else save); defExt, fileName and filter as the
    // file dialog takes them (filters separated by ";;").
    CDlgImageFile(bool bOpen, const QString& defExt = QString(), const QString& fileName = QString(),
                  const QString& filter = QString(), QWidget* parent = nullptr);
    ~CDlgImageFile() override;

    // The file chosen, as the system names it (a name that is not UTF-8
    // kept as its bytes); empty until the dialog is accepted.
    QString ChosenPath() const { return result() == QDialog::Accepted ? selectedFiles().value(0) : QString(); }

    // The selection changed: once a worker has found it is a file,
    // m_strPath is path and it is previewed while the preview is on.
    void OnFileNameChange(const QString& path);
    void OnPreviewToggled();
    void OnInformation();

    bool m_bPreview = true;
    QString m_strPath; // the file selected last (empty for a folder)
    QCheckBox* m_checkPreview = nullptr;
    QPushButton* m_btnInfo = nullptr;
    CPreviewFrame* m_pPreviewFrame = nullptr;
    // Values of the bitmap the preview holds (all 0 before any, and after a
    // file whose preview failed).
    ImagePreviewResult m_last;

    // Test seams: the decoder the workers run (under the worker's
    // CancelScope), and the information box's run.
    static std::function<ImagePreviewResult(const QString&, const QSize&)> s_decode;
    static std::function<void(class CDlgImageInfo&)> s_runInfo;

signals:
    // A preview finished (shown, or "no preview").
    void previewReady();

private:
    void MakePreview(const QString& path);
    void CancelPreview();
    void OnPreviewDecoded(int generation, const ImagePreviewResult& result);

    int m_nGeneration = 0;
    int m_nSelection = 0; // the selection whose look is awaited
    QString m_shownFolder; // the folder the selection was made in
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running preview's
};

// The image/system information box.
class CDlgImageInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImageInfo(QWidget* parent = nullptr);
    // Fills the labels, the free space as FreeDiskText told it (asked off
    // the window's thread: it looks at the disk).
    void Fill(const QString& path, int bits, int width, int height, int xRes, int yRes, const QString& freeDisk);
    // The value label of a control id (888, 11026, 11028..11031, 281..284).
    QString ValueText(int id) const;

    // Available physical memory in KB (MemAvailable of /proc/meminfo, 64-bit).
    static unsigned long long ParseMemAvailableKB(const std::string& meminfo);
    // The processor's name ("model name" of /proc/cpuinfo, else the architecture).
    static QString ParseProcessorName(const std::string& cpuinfo);
    // The free space line for the volume holding path: IDS_INFO_KB_AT, or
    // IDS_INFO_UNREADABLE when it cannot be read.
    static QString FreeDiskText(const QString& path);
};
