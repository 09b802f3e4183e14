/*
 * Lists a folder's textures as thumbnails and shades the image with the chosen one when Apply is
 * clicked. Choosing an item only loads it into m_bmpTexture, and fields and sliders only change
 * the values, because RenderPreview is empty in this class. OnApply brings them together: it
 * renders m_bmpSource with the texture and the values, and puts the result into m_bmpPreview.
 */
#include "filterdlg/dlg_texture_fill.h"

#include <cmath>

#include <QPainter>
#include <QPushButton>

#include "controls/image_slider.h"
#include "filters/filter_descriptors.h"
#include "filters/texture_fill.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "models/thumb_grid.h"
#include "platform/art_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/data_paths_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"

namespace {

constexpr int kThumb = 64;

std::vector<ValueRow> TextureFillRows()
{
    std::vector<ValueRow> rows;
    for (int i = 0; i < 5; ++i) {
        ValueRow row;
        row.nParam = i;
        // Rows are 25 pixels apart, so the last slider ends at 270 + 100 = 370, above the buttons
        // at 380.
        const int y = 25 * i;
        row.rcLabel = CRect(10, 245 + y, 70, 260 + y);
        row.rcEdit = CRect(240, 242 + y, 280, 260 + y);
        row.rcSlider = CRect(80, 255 + y, 229, 270 + y);
        rows.push_back(row);
    }
    // The angles may hold hundredths; their fields show whole degrees.
    rows[1].read = EditRead::Decimal;
    // Rows 1 and 3 are the azimuth and the elevation that OnApply passes on with their fraction.
    rows[3].read = EditRead::Decimal;
    return rows;
}

PreviewLayout TextureFillLayout() { return {QSize(334, 409), Ltrb(5, 380, 75, 400), Ltrb(250, 380, 320, 400)}; }

// A 64 x 64 thumbnail: the picture fitted into a button-face cell.
QImage Thumbnail(const Bitmap& bmp, const QColor& face)
{
    QImage cell(kThumb, kThumb, QImage::Format_RGB32);
    cell.fill(face);
    if (!bmp.IsAllocated())
        return cell;
    // The cell is already filled with the face colour, so whatever this rectangle leaves uncovered
    // keeps that colour.
    const CRect r = ThumbFitRect(bmp.GetWidth(), bmp.GetHeight(), kThumb, kThumb);
    QPainter painter(&cell);
    painter.drawImage(ToQRect(r), BitmapImageView(bmp));
    return cell;
}

} // namespace

CDlgTextureFill::CDlgTextureFill(QWidget* parent, CPaintImage* image, const QString& folder)
    : CDlgFilterPreview(*filters::FindUnopenedFilterDescriptor("CDlgTextureFill"), image, TextureFillLayout(),
                        TextureFillRows(), parent)
{
    m_bAsyncRender = false;
    OnInitDialog();
    setWindowTitle(QStringLiteral("Texture Fill"));
    PreviewBox()->setCursor(PointingHandCursor());
    // Fills the grid only now because OnInitDialog creates it, through CreateExtraControls.
    FillTextureList(folder.isEmpty() ? DataPathQ(QStringLiteral("Textures")) : folder);
    // Takes the grid's selected item, if there is one; otherwise the texture stays unallocated
    // until a click.
    OnTextureChosen();
}

void CDlgTextureFill::CreateExtraControls()
{
    m_btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    m_btnApply->setGeometry(Ltrb(127, 380, 197, 400));
    // Keeps Enter from pressing Apply as the dialog's automatic default button.
    m_btnApply->setAutoDefault(false);
    connect(m_btnApply, &QPushButton::clicked, this, &CDlgTextureFill::OnApply);
    m_pGrid = new CThumbFillWnd(this);
    m_pGrid->setGeometry(Ltrb(225, 5, 320, 216));
    m_pGrid->SetImageSize(kThumb, kThumb);
    connect(m_pGrid, &CThumbFillWnd::itemClicked, this, &CDlgTextureFill::OnTextureChosen);
}

void CDlgTextureFill::FillTextureList(const QString& folder)
{
    m_pGrid->Clear();
    const QColor face = palette().color(QPalette::Button);
    const auto thumbnail = [face](const QString& path) {
        // A new bitmap for each file, so a failed load cannot show the picture of the file before
        // it.
        Bitmap bmp;
        LoadBitmapFile(UserPathBytes(path), bmp, nullptr, 24); // an unreadable file keeps a plain cell
        return Thumbnail(bmp, face);
    };
    for (auto& [name, thumb] : ReadTextureThumbnails(folder, thumbnail)) {
        // Each pass adds one name and one picture, which keeps the two lists in step.
        m_pGrid->AddItem(name);
        m_pGrid->m_imageList.append(thumb);
    }
    m_pGrid->viewport()->update();
}

void CDlgTextureFill::OnTextureChosen()
{
    const int index = m_pGrid->m_nSelected;
    if (index < 0 || index >= m_pGrid->GetCount())
        return;
    // Reads into a local bitmap first: if the file cannot be read, the texture chosen before stays
    // in use.
    Bitmap bmp;
    if (ReadTexture(m_pGrid->m_arrNames.at(index), bmp))
        m_bmpTexture = std::move(bmp);
}

void CDlgTextureFill::OnEditChanged(int row)
{
    // A field showing the whole degrees of 45.5 keeps the hundredths.
    const int param = m_rows.at(row).nParam;
    // With 45.5 held, a field text of 45 equals the truncated value and changes nothing, while 46
    // differs and replaces it.
    const double typed = ReadRowText(row);
    if (std::trunc(Value(param)) != typed)
        SetValue(param, typed);
    // Sets the slider from the held value, so it also follows when the text changed nothing.
    SetSliderToValue(row);
    ArmRefresh(50);
}

bool CDlgTextureFill::OnApply()
{
    if (!m_bmpSource.IsAllocated())
        return false;
    // The indices are the nParam numbers from TextureFillRows. The ambient, depth and resize
    // values are cut to whole numbers; the two angles keep their hundredths.
    filters::TextureFillValues v;
    v.nAmbient = static_cast<int>(Value(0));
    v.dAzimuth = Value(1);
    v.nDepth = static_cast<int>(Value(2));
    v.dElevation = Value(3);
    v.nResize = static_cast<int>(Value(4));
    // Renders into a separate bitmap, so a failed render leaves the preview as it was.
    Bitmap out;
    if (!filters::RenderTextureFill(m_bmpSource, m_bmpTexture, v, out))
        return false;
    m_bmpPreview = std::move(out);
    PreviewBox()->update();
    return true;
}
