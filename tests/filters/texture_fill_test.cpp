// The texture fill's relief shading: the light at its defaults, a flat
// relief, the tiling of a resized texture, and the guards.
#include <gtest/gtest.h>

#include "filters/texture_fill.h"
#include "../test_bitmaps.h"

using test_bitmaps::Solid;

TEST(TextureFill, LightAtTheDefaults)
{
    const filters::TextureLight light = filters::ComputeTextureLight(135, 55, 10);
    EXPECT_EQ(light.lx, -103);
    EXPECT_EQ(light.ly, 103);
    EXPECT_EQ(light.lz, 208);
    EXPECT_EQ(light.nz, 153);
    EXPECT_EQ(filters::ComputeTextureLight(0, 90, 1).lz, 254); // pi taken as 3.14
}

TEST(TextureFill, AFlatReliefShadesEveryPixelWithTheLightsHeight)
{
    const Bitmap source = Solid(20, 10, RGB(255, 100, 7));
    filters::TextureFillValues v;
    v.dElevation = 90;
    Bitmap out;
    ASSERT_TRUE(filters::RenderTextureFill(source, Solid(8, 8, RGB(90, 90, 90)), v, out));
    ASSERT_EQ(out.GetWidth(), 20);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.GetPixelColor(y, x), RGB(255 * 254 / 255, 100 * 254 / 255, 7 * 254 / 255));
}

TEST(TextureFill, TheResizedTextureTilesFromTheTopLeftCorner)
{
    // A 128 x 64 texture, white in its top-left quarter only: at resize 100
    // it becomes 64 x 32 with a 32 x 16 white corner, so the relief repeats
    // every 64 columns and 32 rows.
    Bitmap texture = Solid(128, 64, RGB(0, 0, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            texture.PutPixelColor(y, x, RGB(255, 255, 255));
    Bitmap sized;
    ASSERT_TRUE(filters::ResizeTexture(texture, 100, sized));
    EXPECT_EQ(sized.GetWidth(), 64);
    EXPECT_EQ(sized.GetHeight(), 32);
    ASSERT_TRUE(filters::ResizeTexture(texture, 200, sized));
    EXPECT_EQ(sized.GetWidth(), 128);

    const Bitmap source = Solid(200, 100, RGB(128, 128, 128));
    filters::TextureFillValues v;
    Bitmap out;
    ASSERT_TRUE(filters::RenderTextureFill(source, texture, v, out));
    // The relief wraps around the picture's edges, so compare inside them.
    int edges = 0;
    for (int y = 1; y < 100 - 33; ++y)
        for (int x = 1; x < 200 - 65; ++x) {
            ASSERT_EQ(out.GetPixelColor(y, x), out.GetPixelColor(y + 32, x + 64)) << x << "," << y;
            edges += out.GetPixelColor(y, x) != out.GetPixelColor(50, 50);
        }
    EXPECT_GT(edges, 0); // the relief's steps show
}

TEST(TextureFill, GuardsAndSaturation)
{
    const Bitmap source = Solid(10, 10, RGB(250, 250, 250));
    filters::TextureFillValues v;
    Bitmap out;
    // No texture, a texture resized to nothing, an empty source: no render.
    EXPECT_FALSE(filters::RenderTextureFill(source, Bitmap(), v, out));
    v.nResize = 50;
    EXPECT_FALSE(filters::RenderTextureFill(source, Solid(3, 3, 0), v, out));
    EXPECT_FALSE(filters::RenderTextureFill(Bitmap(), Solid(8, 8, 0), v, out));
    EXPECT_FALSE(out.IsAllocated());
    // Depth 0 counts as 1 (no division by zero).
    EXPECT_EQ(filters::ComputeTextureLight(135, 55, 0).nz, 1530);

    // A steep relief under a strong ambient light: bytes saturate, never wrap.
    Bitmap texture = Solid(4, 4, RGB(0, 0, 0));
    texture.PutPixelColor(1, 1, RGB(255, 255, 255));
    v = filters::TextureFillValues();
    v.nAmbient = 256;
    v.nDepth = 64;
    v.nResize = 200;
    ASSERT_TRUE(filters::RenderTextureFill(source, texture, v, out));
    int saturated = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const COLORREF c = out.GetPixelColor(y, x);
            EXPECT_GE(GetRValue(c), 100) << x << "," << y;
            saturated += GetRValue(c) == 255;
        }
    EXPECT_GT(saturated, 0);
}
