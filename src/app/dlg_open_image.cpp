/*
 * Adds a preview panel to the image file dialog and shows an information box about the chosen
 * file. A selection change goes to a worker that checks whether the path is a regular file; its
 * answer sets m_strPath and starts MakePreview, whose worker estimates the cost, decodes, and
 * reports to OnPreviewDecoded. Slow answers are sorted out by two counters: m_nSelection for the
 * file check and m_nGeneration for the decode, each compared with the value copied when the work
 * began. The information box uses m_last, the values of the last good decode, and a free-space
 * text fetched by another worker.
 */
#include "app/dlg_open_image.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>

#include <fstream>
#include <sstream>

#include "app/browser_logic.h"
#include "platform/fonts_qt.h"
#include "platform/regular_file.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::Dlu;
using dlg::SetId;

namespace {

// Streams to the end of the file instead of asking for its size, which /proc files report as 0. A
// file that cannot be opened gives an empty string, and the parsers below then return their
// fallbacks.
std::string ReadTextFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

namespace {

// The name of a preview's worker in the system's thread list.
constexpr char kPreviewThreadName[] = "paint-preview";
// The worker that looks at what the selection is, and at the free space.
constexpr char kLookThreadName[] = "paint-look";

} // namespace

// ---------------------------------------------------------------- frame

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void CPreviewFrame::SetState(State state, const QImage& image, const QString& message)
{
    // Image and message are kept just for the state that shows them, so Picture() and Message() do
    // not hand out leftovers of an earlier file.
    m_state = state;
    m_image = state == State::Picture ? image : QImage();
    m_message = state == State::NoPreview ? message : QString();
    update();
}

QString CPreviewFrame::Message() const
{
    if (m_state != State::NoPreview)
        return {};
    return m_message.isEmpty() ? QString::fromUtf8("미리보기 없음") : m_message;
}

void CPreviewFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = PreviewRect();
    switch (m_state) {
    case State::Empty: break;
    case State::Crossed: {
        // drawRect with a one-pixel pen reaches one pixel beyond the width and height, so the
        // rectangle is shrunk to keep the right and bottom lines inside.
        const QRect r = contentsRect().adjusted(0, 0, -1, -1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    }
    case State::Picture: {
        p.fillRect(area, palette().color(QPalette::Light));
        const QSize s = m_image.size();
        // Drawn at its own size and centred: in an area 100 wide, a picture 60 wide starts 20 from
        // the left. Nothing is scaled here, as the decoder was given the size of this area.
        p.drawImage(QPoint(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2),
                    m_image);
        break;
    }
    case State::NoPreview:
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Message());
        break;
    }
}

// ---------------------------------------------------------------- dialog

std::function<ImagePreviewResult(const QString&, const QSize&)> CDlgImageFile::s_decode;
std::function<void(CDlgImageInfo&)> CDlgImageFile::s_runInfo;

CDlgImageFile::CDlgImageFile(bool bOpen, const QString& defExt, const QString& fileName, const QString& filter,
                             QWidget* parent)
    : UserFileDialog(parent, QString(), QString(), filter, bOpen ? FileChooser::OpenImage : FileChooser::SaveImage)
{
    setAcceptMode(bOpen ? AcceptOpen : AcceptSave);
    setFileMode(bOpen ? ExistingFile : AnyFile);
    if (!defExt.isEmpty())
        setDefaultSuffix(defExt);
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* panel = new QWidget(this);
    SetId(panel, 3119);
    // "MS Sans Serif": 12 pixels on a 96-dpi screen, else 10.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dpi is assumed, which picks the 12-pixel font.
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    panel->setFont(MakeWindowsFont(QStringLiteral("MS Sans Serif"), dpi == 96 ? 12 : 10));
    panel->setFixedSize(Dlu(0, 0, 103, 136).size());
    m_checkPreview = new QCheckBox(LoadQString(IDS_PREVIEW_CHECK), panel);
    m_checkPreview->setGeometry(Dlu(11, 3, 72, 10));
    SetId(m_checkPreview, 505);
    m_btnInfo = new QPushButton(LoadQString(IDS_INFO_BUTTON), panel);
    m_btnInfo->setGeometry(Dlu(11, 16, 85, 14));
    SetId(m_btnInfo, 286);
    m_pPreviewFrame = new CPreviewFrame(panel);
    m_pPreviewFrame->setGeometry(Dlu(11, 33, 85, 98));
    SetId(m_pPreviewFrame, 1325);
    AddSidePanel(panel);

    resize(800, 440);
    m_bPreview = true;
    m_checkPreview->setChecked(true);
    // clicked comes from the user, not from setChecked, so setting the box in code, here or in
    // OnPreviewToggled, does not flip the preview again.
    connect(m_checkPreview, &QCheckBox::clicked, this, [this] { OnPreviewToggled(); });
    connect(m_btnInfo, &QPushButton::clicked, this, [this] { OnInformation(); });
    connect(this, &UserFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });
    // A folder left (a deleted one too) takes its preview and 정보 along:
    // the list is emptied for the folder entered, with no row current.
    if (const auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->model())
        connect(list->model(), &QAbstractItemModel::modelReset, this, [this] {
            // A list can also be reset while the folder stays the same; the selection and its
            // preview are then kept.
            if (directory() != m_shownFolder)
                OnFileNameChange(QString());
        });
}

CDlgImageFile::~CDlgImageFile()
{
    // A preview still decoding stops: nobody will see it.
    CancelPreview();
}

// Works in two ways: the new generation makes OnPreviewDecoded drop a result already on its way,
// and the shared flag tells a decode that is waiting or running to stop. Without a running preview
// just the counter moves.
void CDlgImageFile::CancelPreview()
{
    ++m_nGeneration;
    if (m_cancel)
        DecodeTurns::Preview().Cancel(*m_cancel);
    m_cancel.reset();
}

// m_strPath stays empty from here until the worker has answered, so OnInformation does nothing in
// between. An empty path ends after the clearing, but it too has raised m_nSelection, so an answer
// still awaited for the row before is dropped.
void CDlgImageFile::OnFileNameChange(const QString& path)
{
    // Whether it is a file at all a worker looks at (the folder may lie on a
    // slow mount); the preview waits for that.
    const int selection = ++m_nSelection;
    m_shownFolder = directory();
    m_strPath.clear();
    if (m_bPreview)
        MakePreview(QString());
    if (path.isEmpty())
        return;
    // Shared by the worker, which writes it, and the follow-up, which reads it; both can outlive
    // this call.
    auto file = std::make_shared<bool>(false);
    const std::string name = UserPathBytes(path);
    const PanelReadBegun begun = BeginPanelRead();
    // One look at a time: rows passed while it waits (a slow mount) are
    // never looked at, only the row the selection stops on.
    if (!AskUserFilesReplacing(
            kLookThreadName, this, [file, name] { *file = IsRegularFile(name); },
            [this, selection, file, path] {
                // Select A (number 1) and then B (number 2): the answer for A still carries 1,
                // does not match, and is ignored.
                if (selection != m_nSelection)
                    return;
                // A folder or other non-file gives an empty path, which leaves the preview frame
                // empty.
                m_strPath = *file ? path : QString();
                if (m_bPreview)
                    MakePreview(m_strPath);
            }))
        TellPanelRead(begun, true); // no worker to look with: said once, nothing to preview
}

// Clears the frame, then starts a decode in the background. The result comes back to
// OnPreviewDecoded with the generation it was started under.
void CDlgImageFile::MakePreview(const QString& path)
{
    // The preview before is of no use any more, finished or not.
    CancelPreview();
    m_pPreviewFrame->SetState(CPreviewFrame::State::Empty);
    if (path.isEmpty())
        return;
    // The information box describes what the preview holds: nothing until
    // this file is loaded.
    m_last = ImagePreviewResult();
    // Copied after CancelPreview has raised the counter; taken earlier, this preview's own result
    // would be thrown away as old.
    const int generation = m_nGeneration;
    // Measured here because widgets belong to the window's thread; the worker gets plain values.
    const QSize box = m_pPreviewFrame->PreviewRect().size();
    // A copy, so the running job keeps its decoder even if s_decode is set to another one
    // meanwhile.
    auto decode = s_decode ? s_decode : DecodeImagePreview;
    const bool metafile = QFileInfo(path).suffix().toLower() == QLatin1String("wmf");
    // The dialog may be gone by the time the result arrives; the guarded pointer is then null and
    // the result is dropped.
    QPointer<CDlgImageFile> self(this);
    // This flag is shared with the worker and outlives the dialog if the decode does.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // The header too is read by the worker: the file may lie on a slow mount.
    const bool started = StartPreviewDecode(
        kPreviewThreadName, DecodeTurns::Preview(), cancel, [path, box] { return ImagePreviewCost(path, box); },
        [decode, path, box, metafile] {
            if (metafile && !WmfHeaderOk(path)) {
                // Said in the preview: moving through a folder must not stop at a box.
                ImagePreviewResult unusable;
                unusable.message = QString::fromUtf8("올바른 파일 형식이 아닙니다.");
                return unusable;
            }
            return decode(path, box);
        },
        [self, generation](const ImagePreviewResult& result) {
            if (self)
                self->OnPreviewDecoded(generation, result);
        });
    // Goes through the same path as a failed decode, so the frame says so and previewReady is
    // still emitted.
    if (!started) // no thread or no room for one: no preview
        OnPreviewDecoded(generation, ImagePreviewResult());
}

void CDlgImageFile::OnPreviewDecoded(int generation, const ImagePreviewResult& result)
{
    // A result counts if no selection, cancel or toggle came after its start. A failed one leaves
    // m_last as MakePreview reset it.
    if (generation != m_nGeneration || !m_bPreview)
        return;
    if (result.ok) {
        m_last = result;
        m_pPreviewFrame->SetState(CPreviewFrame::State::Picture, result.image);
    } else {
        m_pPreviewFrame->SetState(CPreviewFrame::State::NoPreview, QImage(), result.message);
    }
    emit previewReady();
}

// Flips the member and then sets the box from it, so a direct call works as well as a click.
// Switching on again decodes the current file anew.
void CDlgImageFile::OnPreviewToggled()
{
    m_bPreview = !m_bPreview;
    m_checkPreview->setChecked(m_bPreview);
    if (m_bPreview) {
        MakePreview(m_strPath);
    } else {
        // Cancelled before the cross is drawn, so a late picture cannot replace it.
        CancelPreview();
        m_pPreviewFrame->SetState(CPreviewFrame::State::Crossed);
    }
}

void CDlgImageFile::OnInformation()
{
    if (m_strPath.isEmpty())
        return;
    // The volume's free space is asked by a worker; the box shows once it is known.
    auto free = std::make_shared<QString>();
    // Path and values are copied, since the selection may move on while the worker asks for the
    // free space.
    const QString path = m_strPath;
    const ImagePreviewResult last = m_last;
    AskUserFiles(
        kLookThreadName, this, [free, path] { *free = CDlgImageInfo::FreeDiskText(path); },
        [this, free, path, last] {
            // The visibility test is skipped when s_runInfo is set, so the box can be run without
            // the file dialog on screen.
            if (path != m_strPath || (!isVisible() && !s_runInfo))
                return; // chosen again meanwhile, or closed
            CDlgImageInfo info(this);
            info.Fill(path, last.bits, last.width, last.height, last.xResolution, last.yResolution, *free);
            if (s_runInfo)
                s_runInfo(info);
            else
                info.exec();
        });
}

// ---------------------------------------------------------------- information

namespace {

// One line of the box: a caption on the left and its value on the right, each with its control id.
// y and h are in dialog units.
struct InfoRow {
    int labelId;
    UINT labelText;
    int valueId;
    int y;
    int h;
};

// The file name's value is twice as high as the others, 16 against 8, leaving room for a long path
// to wrap.
constexpr InfoRow kInfoRows[] = {
    {4606, IDS_FILE_NAME_LABEL, 888, 7, 16},       {4609, IDS_INFO_IMAGE_SIZE, 11028, 29, 8},
    {4607, IDS_INFO_BITS_PER_PIXEL, 11026, 41, 8}, {4608, IDS_INFO_RESOLUTION, 11029, 52, 8},
    {4610, IDS_INFO_FORMAT, 11030, 65, 8},         {4611, IDS_INFO_COMPRESSION, 11031, 78, 8},
    {4612, IDS_INFO_PROCESSOR, 284, 95, 8},        {4613, IDS_INFO_FREE_MEMORY, 281, 107, 8},
    {4614, IDS_INFO_FREE_DISK, 282, 119, 8},       {4615, IDS_INFO_SCREEN_RESOLUTION, 283, 131, 8},
};

} // namespace

CDlgImageInfo::CDlgImageInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(IDS_IMAGE_SYSTEM_INFO_TITLE));
    setFont(MakePointFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(Dlu(0, 0, 277, 180).size());
    for (const InfoRow& row : kInfoRows) {
        auto* label = new QLabel(LoadQString(row.labelText), this);
        label->setGeometry(Dlu(5, row.y, 64, 8));
        SetId(label, row.labelId);
        auto* value = new QLabel(this);
        value->setGeometry(Dlu(71, row.y, 201, row.h));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        SetId(value, row.valueId);
    }
    // Found by the id as object name, the same way Fill and ValueText reach the value labels.
    if (auto* path = findChild<QLabel*>(QStringLiteral("888")))
        path->setWordWrap(true);
    auto* ok = new QPushButton(QString::fromUtf8("확인"), this);
    ok->setGeometry(Dlu(105, 161, 72, 13));
    ok->setDefault(true);
    SetId(ok, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CDlgImageInfo::ValueText(int id) const
{
    const auto* l = findChild<QLabel*>(QString::number(id));
    return l ? l->text() : QString();
}

// Takes the number from the first line starting with the key: "MemAvailable:   8123456 kB" gives
// 8123456. Without such a line, or with no number on it, the result is 0.
unsigned long long CDlgImageInfo::ParseMemAvailableKB(const std::string& meminfo)
{
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        unsigned long long kb = 0;
        // 13 is the length of "MemAvailable:". The extraction skips the blanks and stops before
        // the unit.
        std::istringstream(line.substr(13)) >> kb;
        return kb;
    }
    return 0;
}

// Takes the text after the colon of the first "model name" line that has one; several cores repeat
// the line, and the first is enough.
QString CDlgImageInfo::ParseProcessorName(const std::string& cpuinfo)
{
    std::istringstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0)
            continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            return QString::fromStdString(line.substr(colon + 1)).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

QString CDlgImageInfo::FreeDiskText(const QString& path)
{
    // Linux has no drive letters: the volume of the chosen file, by its mount point.
    const QFileInfo fi(path);
    // Asks for the folder holding the file, or for the path itself when that is a folder.
    QStorageInfo storage(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
    // Must come before the division: bytesAvailable is -1 for an invalid volume, and the unsigned
    // cast would make a huge number of it.
    if (!storage.isValid() || !storage.isReady())
        return LoadQString(IDS_INFO_UNREADABLE);
    const unsigned long free = static_cast<unsigned long>(static_cast<unsigned long long>(storage.bytesAvailable()) / 1024);
    // The temporaries behind c_str() and constData() last until the end of this statement, so the
    // pointers hold while the text is formatted.
    return QString::asprintf(LoadStringRes(IDS_INFO_KB_AT).c_str(), free, storage.rootPath().toLocal8Bit().constData());
}

// Writes each value into its label by id. The bitmap's numbers are those of the preview and may be
// 0; memory and processor are read from /proc now, while the free space comes in ready, because
// asking for it may block.
void CDlgImageInfo::Fill(const QString& path, int bits, int width, int height, int xRes, int yRes,
                         const QString& freeDisk)
{
    auto set = [this](int id, const QString& text) {
        // An id without a label is passed over.
        if (auto* l = findChild<QLabel*>(QString::number(id)))
            l->setText(text);
    };
    set(888, UserPathDisplay(path));
    set(11026, QString::asprintf("%ld bit per pixel", long(bits)));
    set(11028, QString::asprintf("%ld x %ld pixels", long(width), long(height)));
    set(11029, QString::asprintf("%ld x %ld DPI", long(xRes), long(yRes)));
    set(11030, QString());
    set(11031, QString());
    const unsigned long memKB = static_cast<unsigned long>(ParseMemAvailableKB(ReadTextFile("/proc/meminfo")));
    set(281, QString::asprintf(LoadStringRes(IDS_INFO_KB).c_str(), memKB));
    set(282, freeDisk);
    // Without a primary screen this line stays blank.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        set(283, QString::asprintf("%d x %d x %d", s->size().width(), s->size().height(), s->depth()));
    set(284, ParseProcessorName(ReadTextFile("/proc/cpuinfo")));
}

