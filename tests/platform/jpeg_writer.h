// JPEG files of every kind, written with the library itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace codec_test {

struct JpegShape {
    int width = 64, height = 48;
    J_COLOR_SPACE input = JCS_RGB; // JCS_RGB, JCS_GRAYSCALE, JCS_CMYK, or JCS_UNKNOWN of components channels
    int components = 2;
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool adobeMarker = true;       // for CMYK: values inverted, as photo software writes them
    bool progressive = false;
    bool restarts = false; // a restart marker after every row of blocks
    int hSamp = 0, vSamp = 0; // the first channel's sampling factors (0: the library's; 2 x 2 is 4:2:0 in colour)
    int quality = 95;
};

// pixel(x, y, out) fills the input components of one pixel.
inline std::vector<std::uint8_t> WriteJpeg(const JpegShape& s, const std::function<void(int, int, std::uint8_t*)>& pixel)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    const int comps = s.input == JCS_CMYK      ? 4
                      : s.input == JCS_UNKNOWN   ? s.components
                      : s.input == JCS_GRAYSCALE ? 1
                                                 : 3;
    c.image_width = JDIMENSION(s.width);
    c.image_height = JDIMENSION(s.height);
    c.input_components = comps;
    c.in_color_space = s.input;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s.quality, TRUE);
    if (s.hSamp > 0 && s.vSamp > 0) {
        c.comp_info[0].h_samp_factor = s.hSamp;
        c.comp_info[0].v_samp_factor = s.vSamp;
    }
    if (s.input == JCS_CMYK) {
        jpeg_set_colorspace(&c, s.stored);
        c.write_Adobe_marker = s.adobeMarker ? TRUE : FALSE;
    }
    if (s.progressive)
        jpeg_simple_progression(&c);
    if (s.restarts)
        c.restart_in_rows = 1;
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(s.width) * comps);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < s.width; ++x)
            pixel(x, int(c.next_scanline), &row[std::size_t(x) * comps]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(buf, buf + len);
    std::free(buf);
    return out;
}

} // namespace codec_test
