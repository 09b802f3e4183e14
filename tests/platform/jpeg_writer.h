// JPEG files of every kind, written with the library itself, and the
// library's own reading of a file.
#pragma once

#include <csetjmp>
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
    bool arithmetic = false; // arithmetic coding in place of Huffman's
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
    if (s.arithmetic)
        c.arith_code = TRUE;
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

// libjpeg's own decode of a file: its rows (output_components bytes a
// pixel) and what it said of itself; ok false where libjpeg refuses it.
// set adjusts the decompressor once the headers are read.
struct LibjpegDecoded {
    bool ok = false;
    long warnings = 0;
    int width = 0, height = 0, components = 0;
    int unit = 0, xDensity = 0, yDensity = 0;
    std::vector<std::uint8_t> pixels;
};

inline LibjpegDecoded LibjpegDecode(const std::uint8_t* data, std::size_t size,
                                    const std::function<void(jpeg_decompress_struct&)>& set = {})
{
    struct ErrorJump {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };
    LibjpegDecoded d;
    jpeg_decompress_struct c;
    ErrorJump err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr ci) { std::longjmp(reinterpret_cast<ErrorJump*>(ci->err)->jump, 1); };
    err.pub.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&c);
        d.ok = false;
        return d;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    jpeg_read_header(&c, TRUE);
    if (set)
        set(c);
    jpeg_start_decompress(&c);
    const std::size_t rowBytes = std::size_t(c.output_width) * std::size_t(c.output_components);
    d.pixels.resize(rowBytes * c.output_height);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = d.pixels.data() + rowBytes * c.output_scanline;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    d.width = int(c.output_width);
    d.height = int(c.output_height);
    d.components = c.output_components;
    d.unit = c.density_unit;
    d.xDensity = c.X_density;
    d.yDensity = c.Y_density;
    d.warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&c);
    d.ok = true;
    return d;
}

inline LibjpegDecoded LibjpegDecode(const std::vector<std::uint8_t>& file,
                                    const std::function<void(jpeg_decompress_struct&)>& set = {})
{
    return LibjpegDecode(file.data(), file.size(), set);
}

} // namespace codec_test
