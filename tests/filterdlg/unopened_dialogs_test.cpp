// The dialogs no command opens: nothing in the command table reaches them,
// their previews show the image, their values are kept where they say, and
// the oilify picture slider, the bump map's angle field and the texture
// fill's Apply behave.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/slider_picaso.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_texture_fill.h"
#include "filterdlg/dlg_unopened.h"
#include "filterdlg/filter_dialogs.h"
#include "filters/filter_descriptors.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "../controls/wait_for.h"
#include "platform/codecs.h"
#include "platform/user_path_qt.h"
#include "../scratch_folder.h"
#include "res/menus/command_ids.h"

namespace {

// Shares the base fixture's picture (image) and settings store (profile) between these tests. Most
// tests follow one path: build a dialog, drive it through slider signals, field text or clicks,
// let Settle finish the pending render, then compare its values, fields and stored settings.
class UnopenedDialogs : public EffectDialogTest {};

// Takes a null class name as not unopened, so table rows without a dialog name pass through the
// check.
bool IsUnopened(const char* dialogClass)
{
    return dialogClass && filters::FindUnopenedFilterDescriptor(dialogClass) != nullptr;
}

} // namespace

TEST_F(UnopenedDialogs, NoCommandReachesThem)
{
    // Pins the size of the list, so adding or dropping a descriptor there has to be matched here.
    EXPECT_EQ(filters::UnopenedFilterDescriptors().size(), 9u);
    for (const filters::FilterDescriptor& desc : filters::UnopenedFilterDescriptors()) {
        EXPECT_EQ(desc.nID, 0u) << desc.pszDialog;
        // These descriptors carry command id 0, so the lookup by command must return null for 0
        // instead of the first one that matches.
        EXPECT_EQ(filters::FindFilterDescriptor(desc.nID), nullptr);
    }
    for (const filters::FilterDescriptor& cmd : filters::FilterCommandTable()) {
        EXPECT_FALSE(IsUnopened(cmd.pszDialog)) << cmd.nID;
        // Creation may return null for a command, and such rows are skipped. Where a dialog is
        // built, its own descriptor is checked as well, since that is what the user would really
        // get.
        if (auto dlg = CreateFilterDialog(cmd.nID, &image)) {
            EXPECT_FALSE(IsUnopened(dlg->Descriptor().pszDialog)) << cmd.nID;
            dlg->reject();
        }
    }
}

TEST_F(UnopenedDialogs, TheirEmptyEffectsChangeNothingAndThePreviewsShowTheImage)
{
    const Bitmap original = image.m_bmpDisplay;
    Bitmap dst = original, src = original;
    // Runs the effects with the flag both off and on, so neither the preview path nor the apply
    // path may touch a pixel.
    for (BOOL apply : {FALSE, TRUE}) {
        image.BumpMap(&dst, &src, 0, 0, 400, 300, 140, 135, 7, 15, 1, 1, 0, apply);
        image.DeInterlace(&dst, 0, 0, 400, 300, 1, apply);
        image.Oilify(&dst, 0, 0, 400, 300, 5, apply);
        image.Pixelize(&dst, 0, 0, 400, 300, 5, 5, apply);
        image.Smooth(&dst, 0, 0, 400, 300, 5, apply);
    }
    EXPECT_TRUE(dst == original);
    EXPECT_TRUE(image.m_bmpDisplay == original);

    std::vector<std::unique_ptr<CDlgFilterPreview>> dialogs;
    // The order matters: the shade dialog must stay at index 6, because the relief check below
    // picks it by position.
    dialogs.push_back(std::make_unique<CDlgBumpMap>(&image));
    dialogs.push_back(std::make_unique<CDlgDeInterlace>(&image));
    dialogs.push_back(CreateFilterDialog("CDlgFilmGrain", &image));
    dialogs.push_back(CreateFilterDialog("CDlgOldPhotoIntensity", &image));
    dialogs.push_back(std::make_unique<CDlgOilify>(&image));
    dialogs.push_back(CreateFilterDialog("CDlgPixelate", &image));
    dialogs.push_back(CreateFilterDialog("CDlgShade", &image));
    dialogs.push_back(CreateFilterDialog("CDlgSmooth", &image));
    for (auto& dlg : dialogs) {
        SCOPED_TRACE(dlg->Descriptor().pszDialog);
        Settle(*dlg);
        EXPECT_EQ(dlg->Viewport().RenderWindow().Width(), 150);
        // Shade is left out because its preview does differ from the picture; it gets its own
        // check after the loop.
        if (std::string(dlg->Descriptor().pszDialog) != "CDlgShade") {
            EXPECT_TRUE(dlg->m_bmpPreview == original);
        }
        EXPECT_TRUE(dlg->m_bmpSource == original);
    }
    // The shade preview is a grey relief of the window it shows.
    const CRect win = dialogs[6]->Viewport().RenderWindow();
    // GetPixelColor takes the row first, then the column. The sample lies 5 pixels inside the
    // render window's corner, and equal red, green and blue mean grey.
    const COLORREF c = dialogs[6]->m_bmpPreview.GetPixelColor(win.top + 5, win.left + 5);
    EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
    EXPECT_TRUE(image.m_bmpDisplay == original);
}

TEST_F(UnopenedDialogs, BumpMapKeepsItsValuesAndReadsItsFieldsOnFocusLoss)
{
    auto dlg = std::make_unique<CDlgBumpMap>(&image);
    // Hooks the dialog so that LastRender can later tell which values a render was given.
    Record(dlg.get());
    EXPECT_EQ(dlg->Values(), (std::vector<double>{140, 135, 7, 15}));
    // Emitting the signal by hand moves slider 1 without a mouse. Its own field must follow, with
    // padding and degree sign, while field 0 keeps its text.
    emit dlg->Slider(1)->scrolled(5, 90);
    EXPECT_EQ(dlg->Edit(1)->text(), QString::fromUtf8("   90°"));
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral("140"));
    // Finishes the render that the slider move asked for; otherwise it would still be pending and
    // the check after typing would fail.
    Settle(*dlg);
    dlg->Edit(2)->setText(QStringLiteral("20"));
    EXPECT_FALSE(dlg->IsRefreshPending()); // typing alone renders nothing
    emit dlg->Edit(1)->editingFinished(); // "   90°" reads as 90
    emit dlg->Edit(2)->editingFinished();
    EXPECT_EQ(dlg->Values(), (std::vector<double>{140, 90, 20, 15}));
    // Leaving the field also carries the typed 20 over to the slider, so field, slider and value
    // agree.
    EXPECT_EQ(dlg->Slider(2)->GetPos(), 20);
    EXPECT_EQ(dlg->RefreshInterval(), 50);
    Settle(*dlg);
    EXPECT_EQ(LastRender().values, (std::vector<double>{140, 90, 20, 15}));
    dlg->reject();
    // Cancelling must store nothing, even after values were changed and rendered.
    EXPECT_TRUE(profile.values.empty());

    dlg = std::make_unique<CDlgBumpMap>(&image);
    dlg->accept();
    // The fallback of -1 is none of the expected values, so a key that was never written cannot
    // pass for a stored one. Accepting an untouched dialog writes all four values.
    EXPECT_EQ(profile.GetProfileInt("Bumpmap", "Ambient", -1), 140);
    EXPECT_EQ(profile.GetProfileInt("Bumpmap", "Angle", -1), 135);
    EXPECT_EQ(profile.GetProfileInt("Bumpmap", "Depth", -1), 7);
    EXPECT_EQ(profile.GetProfileInt("Bumpmap", "Elevation", -1), 15);
    EXPECT_EQ(CDlgBumpMap(&image).Values(), (std::vector<double>{140, 135, 7, 15}));
}

TEST_F(UnopenedDialogs, DeInterlaceOpensOnItsStoredDirectionAndRendersAtOnce)
{
    profile.WriteProfileInt("Deinterlace", "Type", 1);
    auto dlg = std::make_unique<CDlgDeInterlace>(&image);
    Record(dlg.get());
    EXPECT_TRUE(dlg->TypeButton(1)->isChecked());
    Settle(*dlg);
    // Counted after Settle, so the render made on opening is not mistaken for the one the click
    // causes.
    const int before = RenderCount();
    QTest::mouseClick(dlg->TypeButton(0), Qt::LeftButton);
    // No OnTimer or Settle comes between the click and this wait: the click itself must start the
    // render, and exactly one.
    dlg->WaitForRender();
    EXPECT_EQ(RenderCount(), before + 1);
    // The value is the index of the chosen button, so button 0 renders with 0 and the same 0 is
    // stored on accept.
    EXPECT_EQ(LastRender().values, std::vector<double>{0});
    dlg->accept();
    EXPECT_EQ(profile.GetProfileInt("Deinterlace", "Type", -1), 0);

    // Each button has its tip.
    dlg = std::make_unique<CDlgDeInterlace>(&image);
    dlg->show();
    // The window has to be on screen before the pointer is moved over the button, or no tip would
    // come up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Set before the pointer moves, so the wait below depends on these delays and not on the
    // control's defaults.
    dlg->Tips().SetDelayTimes(10, 50, 5000);
    QTest::mouseMove(dlg->TypeButton(1), QPoint(5, 5));
    ASSERT_SOON(dlg->Tips().IsTipShown(), 5000);
    // The Korean text says that choosing this button corrects in the vertical direction.
    EXPECT_EQ(dlg->Tips().CurrentText(), QString::fromUtf8("선택하면 수직 방향으로 보정됩니다."));
    dlg->reject();
}

TEST_F(UnopenedDialogs, FilmGrainShowsBothValuesAndStoresNothing)
{
    auto dlg = CreateFilterDialog("CDlgFilmGrain", &image);
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg->Edit(1)->text(), QStringLiteral(" 1.00"));
    // This slider counts in hundredths: position 150 is the value 1.5, shown with two decimals in
    // a field five characters wide.
    emit dlg->Slider(1)->scrolled(5, 150);
    EXPECT_EQ(dlg->Value(1), 1.5);
    EXPECT_EQ(dlg->Edit(1)->text(), QStringLiteral(" 1.50"));
    dlg->accept();
    auto intensity = CreateFilterDialog("CDlgOldPhotoIntensity", &image);
    EXPECT_EQ(intensity->Values(), std::vector<double>{70});
    intensity->accept();
    // Checked after both dialogs were accepted, so it covers the film grain and the old photo
    // intensity alike.
    EXPECT_TRUE(profile.values.empty());
}

TEST_F(UnopenedDialogs, OilifyPictureSliderMovesInStepsOfTwentyPixels)
{
    auto dlg = std::make_unique<CDlgOilify>(&image);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Oilify"));
    CSliderPicaso* slider = dlg->PictureSlider();
    EXPECT_EQ(dlg->Value(0), 3);
    // The thumb's x is 20 times the value: 3 gives 60, 7 gives 140 and the top value 10 gives 200.
    EXPECT_EQ(slider->m_ptThumb.x(), 60);
    EXPECT_EQ(slider->geometry(), QRect(20, 210, 211, 15));
    // Setting the text is enough here to move the thumb, unlike the bump map's fields, which wait
    // until editing is finished.
    dlg->Edit(0)->setText(QStringLiteral("7"));
    EXPECT_EQ(slider->m_ptThumb.x(), 140);
    // Dragged to the far left and the far right.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 7));
    // Built by hand so that the move reports the left button as held and a position left of the
    // widget. The value must stop at 0 and not go negative.
    QMouseEvent move(QEvent::MouseMove, QPointF(-30, 7), slider->mapToGlobal(QPointF(-30, 7)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    EXPECT_EQ(dlg->Value(0), 0);
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral("0"));
    // The release itself sets a value: x 400 is far beyond the 211-pixel slider, so it stops at
    // 10.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(400, 7));
    EXPECT_EQ(dlg->Value(0), 10);
    EXPECT_EQ(slider->m_ptThumb.x(), 200);
    EXPECT_EQ(dlg->RefreshInterval(), 150);
    dlg->accept();
    EXPECT_TRUE(profile.values.empty());

    // The scale: ticks at the thumb centres of 0, 5 and 10 on a base line.
    const std::vector<QLine> lines = SliderScaleLines(dlg->ScaleRect());
    // The ends lie 5 pixels in from each side of the slider: it starts at 20, so 20 + 5 = 25, and
    // its last pixel is 230, so 230 - 5 = 225. The middle tick at 125 is one pixel shorter.
    EXPECT_EQ(lines, (std::vector<QLine>{QLine(25, 204, 25, 209), QLine(25, 209, 225, 209),
                                         QLine(225, 209, 225, 204), QLine(125, 204, 125, 208)}));
    // The solarize dialog's value slider carries the same scale.
    EXPECT_EQ(SliderScaleLines(QRect(10, 210, 230, 15)).at(3).x1(), 125);
    EXPECT_EQ(SliderScaleLines(QRect(10, 210, 230, 15)).at(2).x1(), 234);
    // It draws them on itself, visible beside and between its label and field.
    auto solarize = CreateFilterDialog(ID_FILTER_SOLARIZE, &image);
    const QImage shot = solarize->grab().toImage();
    // The first three points lie on the ticks, between y 204 and 208; the last lies on the base
    // line at y 209.
    for (const QPoint at : {QPoint(15, 206), QPoint(125, 206), QPoint(234, 206), QPoint(60, 209)})
        EXPECT_EQ(shot.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
    EXPECT_TRUE(solarize->findChildren<CSliderScale*>().empty());
}

TEST_F(UnopenedDialogs, PixelateShadeAndSmoothKeepTheirValues)
{
    auto pixelate = CreateFilterDialog("CDlgPixelate", &image);
    EXPECT_EQ(pixelate->Values(), (std::vector<double>{10, 10}));
    // Moves one slider alone: the other value and its field must stay at 10.
    emit pixelate->Slider(1)->scrolled(5, 44);
    EXPECT_EQ(pixelate->Values(), (std::vector<double>{10, 44}));
    EXPECT_EQ(pixelate->Edit(0)->text(), QStringLiteral("10"));
    pixelate->accept();
    EXPECT_EQ(CreateFilterDialog("CDlgPixelate", &image)->Values(), (std::vector<double>{10, 44}));

    auto shade = CreateFilterDialog("CDlgShade", &image);
    Record(shade.get());
    EXPECT_EQ(shade->Values(), (std::vector<double>{20, 30}));
    EXPECT_EQ(shade->Edit(0)->GetUnit(), NUMEDIT_UNIT_DEGREE);
    emit shade->Slider(1)->scrolled(5, 80);
    Settle(*shade);
    EXPECT_EQ(LastRender().values, (std::vector<double>{20, 80}));
    shade->reject();
    // The fallback comes back, so cancelling wrote no elevation.
    EXPECT_EQ(profile.GetProfileInt("Shade", "Elevation", -1), -1);
    shade = CreateFilterDialog("CDlgShade", &image);
    emit shade->Slider(1)->scrolled(5, 80);
    shade->accept();
    // The azimuth is written too, although only the elevation was moved.
    EXPECT_EQ(profile.GetProfileInt("Shade", "Azimuth", -1), 20);
    EXPECT_EQ(profile.GetProfileInt("Shade", "Elevation", -1), 80);

    auto smooth = CreateFilterDialog("CDlgSmooth", &image);
    EXPECT_EQ(smooth->Values(), std::vector<double>{7});
    emit smooth->Slider(0)->scrolled(5, 12);
    smooth->accept();
    EXPECT_EQ(profile.GetProfileInt("Smooth", "Intensity", -1), 12);
    EXPECT_EQ(CreateFilterDialog("CDlgSmooth", &image)->Values(), std::vector<double>{12}); // read back at the next opening
}

TEST_F(UnopenedDialogs, TextureFillRendersOnlyOnApply)
{
    const auto dir = scratch::Folder() / "texture_fill";
    // Leftovers of an earlier run would upset the count of two textures below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Bitmap texture;
    texture.Create(40, 40, 24);
    // A checkerboard of 10-pixel squares: pixel (0, 0) gives 0 + 0 and is black, x 10 in the same
    // row gives 1 + 0 and is white.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            texture.PutPixelColor(y, x, (x / 10 + y / 10) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    ASSERT_EQ(SaveBitmapFile((dir / "a.bmp").string(), texture, FILE_BMP, 24, 0), BITMAP_SUCCESS);
    // A name left in CP949 (not UTF-8), of a texture of its own size.
    Bitmap other;
    // The width of 30 against 40 is how the checks below tell which texture is loaded.
    other.Create(30, 20, 24);
    ASSERT_EQ(SaveBitmapFile((dir / "\xb1\xd7\xb8\xb2.bmp").string(), other, FILE_BMP, 24, 0), BITMAP_SUCCESS);
    // Not a picture, so the grid must leave it out and count two.
    std::ofstream(dir / "notes.txt") << "x";

    // Angles are stored in hundredths of a degree: 4550 is 45.5.
    profile.WriteProfileInt("Texture Fill", "Azimuth", 4550);
    profile.WriteProfileInt("Texture Fill", "Depth", 0); // would divide by zero
    auto dlg = std::make_unique<CDlgTextureFill>(nullptr, &image, QString::fromStdString(dir.string()));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Texture Fill"));
    // The stored azimuth comes back at index 1 as 45.5, and the stored depth of 0 is raised to 1
    // at index 2.
    EXPECT_EQ(dlg->Values(), (std::vector<double>{30, 45.5, 1, 55, 100}));
    // Slider and field show whole degrees, but the value keeps its fraction. That is why 4550 is
    // still written on accept below, not 4500.
    EXPECT_EQ(dlg->Slider(1)->GetPos(), 45);
    EXPECT_EQ(dlg->Edit(1)->text(), QStringLiteral("45"));
    EXPECT_EQ(dlg->Grid()->GetCount(), 2);
    EXPECT_EQ(dlg->Texture().GetWidth(), 40); // the first texture is loaded
    const qsizetype raw = dlg->Grid()->m_arrNames.indexOf(UserPathFromBytes((dir / "\xb1\xd7\xb8\xb2.bmp").string()));
    // Stops here if the name was not found, since -1 would otherwise be used as a selection.
    ASSERT_GE(raw, 0) << "listed by its own bytes";
    dlg->Grid()->m_nSelected = int(raw);
    dlg->OnTextureChosen();
    EXPECT_EQ(dlg->Texture().GetWidth(), 30) << "and opened by them";
    // With two entries, 1 - raw is the other one, so the checkerboard is loaded again before
    // Apply.
    dlg->Grid()->m_nSelected = int(1 - raw);
    dlg->OnTextureChosen();

    const Bitmap original = dlg->m_bmpPreview;
    emit dlg->Slider(2)->scrolled(5, 10);
    dlg->OnTimer();
    EXPECT_TRUE(dlg->m_bmpPreview == original); // the timer renders nothing
    QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_bmpPreview == original);
    // Apply changes the preview alone; the picture itself stays as it was.
    EXPECT_TRUE(image.m_bmpDisplay == original);
    dlg->accept();
    EXPECT_EQ(profile.GetProfileInt("Texture Fill", "Azimuth", -1), 4550);
    EXPECT_EQ(profile.GetProfileInt("Texture Fill", "Elevation", -1), 5500);
    // Depth is stored as the plain number, while both angles are stored times 100.
    EXPECT_EQ(profile.GetProfileInt("Texture Fill", "Depth", -1), 10);

    // No texture: Apply does nothing.
    std::filesystem::remove_all(dir);
    // The folder is gone by now: the dialog must still open, with an empty grid, and show the
    // plain picture.
    dlg = std::make_unique<CDlgTextureFill>(nullptr, &image, QString::fromStdString(dir.string()));
    EXPECT_EQ(dlg->Grid()->GetCount(), 0);
    EXPECT_FALSE(dlg->OnApply());
    EXPECT_TRUE(dlg->m_bmpPreview == original);
}
