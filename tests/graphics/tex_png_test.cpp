// PNG files: the layout table over colour types and depths, the display gamma,
// the destination geometry and its refusals, damaged files, and the writer.
#include "graphics/tex_png.h"
#include "graphics/tex_rows.h"

#include "foundation/hl_types.h"
#include "image_fixture.h"
#include "support/image_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <zlib.h>

namespace {

using bytes = std::vector<unsigned char>;
// 0.45455 is 1/2.2 to five places. A gamma of 0 passed to picture is used below for a file without
// gAMA.
constexpr double gamma_2_2 = 0.45455; // a file made for the display gamma keeps its values

// colour_type and depth follow PNG's numbering (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
// RGBA). rows holds the raw samples with the top row first.
png_spec picture(int w, int h, int colour_type, int depth, bytes rows, double gamma = gamma_2_2)
{
    png_spec s;
    s.width = w;
    s.height = h;
    s.colour_type = colour_type;
    s.bit_depth = depth;
    s.rows = std::move(rows);
    s.gamma = gamma;
    return s;
}

// result stays -1 when nothing was loaded and pixels stays empty when the reader allocated
// nothing.
struct loaded {
    int result = -1;
    TEX_image_desc desc{};
    bytes pixels; // the whole buffer the reader allocated
};

// Loads file into a buffer the reader allocates.
loaded load(const std::string& file, unsigned int desired, int follow_alpha, int row_pixels = 0, int pow2 = 0)
{
    mapped_file f(file);
    loaded out;
    unsigned char* px = nullptr;
    // A null pointer with capacity 0 makes the reader allocate the buffer itself. "t.png" is only
    // the name that alerts and logs carry.
    out.result = TEX_load_png("t.png", f.get(), px, 0, desired, row_pixels, pow2, follow_alpha, out.desc);
    if (px) {
        const std::size_t bpp = TEX_bytes_per_pixel(out.desc.format);
        // Each row is bpp times width plus pad bytes. With pow2, the row count is rounded up to a
        // power of two: 100 x 60 RGBA gives (400 + 112) x 64 = 32768 bytes.
        const std::size_t rows = pow2 ? TEX_next_pow2(out.desc.height) : out.desc.height;
        out.pixels.assign(px, px + (bpp * out.desc.width + out.desc.pad) * rows);
        // Freed with std::free, as the reader's allocation must allow.
        std::free(px);
    }
    return out;
}

// Two rows of two pixels, top row first in the file: TL TR / BL BR.
const bytes rgb_2x2 = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
// The four alphas 0, 128, 255 and 7 differ, so each shows where its pixel landed.
const bytes rgba_2x2 = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 100, 110, 120, 7};

// Index 0 is red and index 1 blue. tRNS gives index 0 an alpha of 0x40 (64); index 1 has no entry
// and stays at 255.
png_spec palette_with_trns()
{
    png_spec s = picture(2, 1, 3, 8, {0, 1});
    s.palette = {255, 0, 0, 0, 0, 255};
    s.trns = {0x40};
    return s;
}

// The tRNS colour 4,5,6 matches the second pixel only, so following alpha makes that pixel's alpha
// 0 and leaves the first at 255.
png_spec rgb_with_trns()
{
    png_spec s = picture(2, 1, 2, 8, {1, 2, 3, 4, 5, 6});
    s.trns = {4, 5, 6};
    return s;
}

// want lists rows bottom-up: the file's BL BR row comes first, so RGB as RGB begins 70, 80, 90.
// With follow_alpha set, the result has alpha exactly when the file has it, whatever desired says.
// 1-bit grey 0x80 then 0x40 gives rows "white, black" and "black, white". 2-bit 0x1B holds levels
// 0..3, scaled by 85 to 0, 85, 170, 255. 16-bit samples keep their high bytes.
TEST(LoadPng, LayoutTable)
{
    const struct {
        const char* what;
        png_spec file;
        unsigned int desired;
        int follow_alpha;
        int format;
        bytes want; // bottom-up rows, packed
    } cases[] = {
        {"RGB as RGB", picture(2, 2, 2, 8, rgb_2x2), GL_RGB, 0, GL_RGB, {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
        {"RGB as RGBA: alpha 255", picture(2, 2, 2, 8, rgb_2x2), GL_RGBA, 0, GL_RGBA,
         {70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
        {"RGB as RGBA following alpha: RGB", picture(2, 2, 2, 8, rgb_2x2), GL_RGBA, 1, GL_RGB,
         {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
        {"RGBA as RGB: alpha dropped", picture(2, 2, 6, 8, rgba_2x2), GL_RGB, 0, GL_RGB,
         {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}},
        {"RGBA as RGB following alpha: RGBA", picture(2, 2, 6, 8, rgba_2x2), GL_RGB, 1, GL_RGBA,
         {70, 80, 90, 255, 100, 110, 120, 7, 10, 20, 30, 0, 40, 50, 60, 128}},
        {"RGBA as RGBA", picture(2, 2, 6, 8, rgba_2x2), GL_RGBA, 1, GL_RGBA,
         {70, 80, 90, 255, 100, 110, 120, 7, 10, 20, 30, 0, 40, 50, 60, 128}},
        {"RGBA as ALPHA: the grey level, not the alpha", picture(1, 1, 6, 8, {100, 100, 100, 7}), GL_ALPHA, 0, GL_ALPHA, {100}},
        {"1-bit grey as RGB: 0 or 255", picture(2, 2, 0, 1, {0x80, 0x40}), GL_RGB, 0, GL_RGB,
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
        {"16-bit RGB as RGBA", picture(1, 1, 2, 16, {0xAB, 0x12, 0xCD, 0x34, 0xEF, 0x56}), GL_RGBA, 0, GL_RGBA,
         {0xAB, 0xCD, 0xEF, 255}},
        {"palette with tRNS as RGBA", palette_with_trns(), GL_RGBA, 0, GL_RGBA, {255, 0, 0, 64, 0, 0, 255, 255}},
        {"palette with tRNS as RGB", palette_with_trns(), GL_RGB, 0, GL_RGB, {255, 0, 0, 0, 0, 255}},
        {"palette with tRNS as RGBA following alpha", palette_with_trns(), GL_RGBA, 1, GL_RGBA,
         {255, 0, 0, 64, 0, 0, 255, 255}},
        {"RGB with a tRNS colour following alpha", rgb_with_trns(), GL_RGB, 1, GL_RGBA, {1, 2, 3, 255, 4, 5, 6, 0}},
        {"grey with alpha as RGBA", picture(1, 1, 4, 8, {77, 200}), GL_RGBA, 0, GL_RGBA, {77, 77, 77, 200}},
        {"grey as ALPHA", picture(2, 1, 0, 8, {5, 250}), GL_ALPHA, 0, GL_ALPHA, {5, 250}},
        {"2-bit grey as ALPHA", picture(4, 1, 0, 2, {0x1B}), GL_ALPHA, 0, GL_ALPHA, {0, 85, 170, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = make_png(c.file);
        ASSERT_FALSE(file.empty());
        const loaded l = load(file, c.desired, c.follow_alpha);
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.desc.format, c.format);
        EXPECT_EQ(l.desc.width, c.file.width);
        EXPECT_EQ(l.desc.height, c.file.height);
        EXPECT_EQ(l.desc.pad, 0);
        EXPECT_EQ(l.desc.has_mips, 0);
        EXPECT_EQ(l.pixels, c.want);
    }
}

// The seeded generator gives the same random RGBA on every run. Each 5-pixel row is 20 bytes, and
// the Adam7 passes must come back as whole rows, bottom-up.
TEST(LoadPng, InterlacedPicturesArriveWhole)
{
    std::mt19937 rng(11);
    bytes rgba(5 * 7 * 4);
    for (auto& v : rgba) v = static_cast<unsigned char>(rng());
    png_spec s = picture(5, 7, 6, 8, rgba);
    s.interlace = true;
    const loaded l = load(make_png(s), GL_RGBA, 0);
    ASSERT_EQ(l.result, 1);
    for (int y = 0; y < 7; ++y) // buffer row y is file row 6 - y
        EXPECT_EQ(bytes(l.pixels.begin() + y * 20, l.pixels.begin() + y * 20 + 20),
                  bytes(rgba.begin() + (6 - y) * 20, rgba.begin() + (6 - y) * 20 + 20)) << y;
}

// The same grey of 128 is brightened to 145 when the file has no gAMA. It is kept when gAMA
// matches the display, or when the display gamma is set to 1.8.
TEST(LoadPng, DisplayGamma)
{
    const bytes grey = {128, 128, 128};
    // Without gAMA a picture is taken as made for 1.8 and brightened for 2.2.
    EXPECT_EQ(load(make_png(picture(1, 1, 2, 8, grey, 0)), GL_RGB, 0).pixels, (bytes{145, 145, 145}));
    EXPECT_EQ(load(make_png(picture(1, 1, 2, 8, grey, gamma_2_2)), GL_RGB, 0).pixels, grey);
    colr_gamma.display_gamma = 1.8;
    EXPECT_EQ(load(make_png(picture(1, 1, 2, 8, grey, 0)), GL_RGB, 0).pixels, grey);
    // colr_gamma is shared by every load, so the default is restored for the tests after this one.
    colr_gamma.reset();
}

// 100 x 60 RGBA goes into a 128 x 64 canvas. Each row is 512 bytes, of which 400 are the picture
// and 112 are pad, and 64 rows make 32768 bytes. The 16 spare bytes of 0xEE show that nothing is
// written past the canvas, and the canvas around the picture is zeroed.
TEST(LoadPng, PowerOfTwoCanvasIsClearedAroundThePicture)
{
    bytes rgba(100 * 60 * 4, 0x11);
    const std::string file = make_png(picture(100, 60, 6, 8, rgba));
    mapped_file f(file);
    bytes buffer(32768 + 16, 0xEE);
    unsigned char* px = buffer.data();
    TEX_image_desc d{};
    ASSERT_EQ(TEX_load_png("t.png", f.get(), px, buffer.size(), GL_RGBA, 0, 1, 0, d), 1);
    // The caller's buffer is used in place, not replaced.
    EXPECT_EQ(px, buffer.data());
    EXPECT_EQ(d.pad, 112);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_EQ(buffer[y * 512 + x], y < 60 && x < 400 ? 0x11 : 0) << y << "," << x;
    EXPECT_EQ(buffer[32768], 0xEE); // nothing past the canvas
    // A buffer the reader allocates is the whole canvas, cleared the same way.
    const loaded own = load(file, GL_RGBA, 0, 0, 1);
    ASSERT_EQ(own.pixels.size(), 32768u);
    // Row 59, byte 399 is the last picture byte of the top picture row; byte 400 is already
    // cleared pad.
    EXPECT_EQ(own.pixels[59 * 512 + 399], 0x11);
    EXPECT_EQ(own.pixels[59 * 512 + 400], 0);
    EXPECT_EQ(own.pixels[32767], 0);
    // A picture that is already a canvas: nothing cleared.
    const std::string square = make_png(picture(128, 64, 6, 8, bytes(128 * 64 * 4, 0x22)));
    mapped_file g(square);
    bytes big(128 * 64 * 4 + 4, 0xEE);
    px = big.data();
    ASSERT_EQ(TEX_load_png("t.png", g.get(), px, big.size(), GL_RGBA, 0, 1, 0, d), 1);
    EXPECT_EQ(d.pad, 0);
    EXPECT_EQ(big[128 * 64 * 4], 0xEE);
}

// row_pixels 2048 makes each row 8192 bytes. 300 RGBA pixels fill 1200 of them, so pad is 6992,
// and those pad bytes keep the 0xEE they had instead of being cleared.
TEST(LoadPng, LongerRowsKeepTheirPadBytes)
{
    const std::string file = make_png(picture(300, 2, 6, 8, bytes(300 * 2 * 4, 0x33)));
    mapped_file f(file);
    bytes buffer(2 * 8192, 0xEE);
    unsigned char* px = buffer.data();
    TEX_image_desc d{};
    ASSERT_EQ(TEX_load_png("t.png", f.get(), px, buffer.size(), GL_RGBA, 2048, 0, 0, d), 1);
    EXPECT_EQ(d.pad, 6992);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(buffer[y * 8192 + 1199], 0x33);
        EXPECT_EQ(buffer[y * 8192 + 1200], 0xEE);
        EXPECT_EQ(buffer[y * 8192 + 8191], 0xEE);
    }
}

// Each refusal returns 0, leaves every byte of the buffer (and 64 more) untouched, and logs why.
// 300 x 2 RGBA needs 2400 bytes; 2048-pixel rows need 2 x 8192 = 16384; a power-of-two canvas 512
// wide needs 2048 x 2 = 4096. 4096 pixels wide is over the 2048 limit.
TEST(LoadPng, DestinationsThatCannotHoldThePictureAreRefused)
{
    const std::string pic = make_png(picture(300, 2, 6, 8, bytes(300 * 2 * 4, 0x33)));
    const std::string wide = make_png(picture(4096, 1, 0, 8, bytes(4096, 1)));
    const struct {
        const char* what;
        const std::string* file;
        std::size_t capacity;
        int row_pixels, pow2;
        const char* logged;
    } cases[] = {
        {"rows shorter than the picture", &pic, 1 << 20, 200, 0, "rows of 200 pixels"},
        {"one byte short", &pic, 300 * 2 * 4 - 1, 0, 0, "needs 2400 bytes"},
        {"longer rows beyond the buffer", &pic, 8192 + 1200, 2048, 0, "needs 16384 bytes"},
        {"canvas beyond the buffer", &pic, 300 * 2 * 4, 0, 1, "needs 4096 bytes"},
        {"wider than 2048", &wide, 1 << 20, 0, 0, "image size 4096 x 1 outside 1..2048"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xer_capture log;
        mapped_file f(*c.file);
        bytes buffer(c.capacity + 64, 0xEE);
        unsigned char* px = buffer.data();
        TEX_image_desc d{};
        EXPECT_EQ(TEX_load_png("t.png", f.get(), px, c.capacity, GL_RGBA, c.row_pixels, c.pow2, 0, d), 0);
        EXPECT_EQ(buffer, bytes(c.capacity + 64, 0xEE));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

// Four bytes, big-endian, as a PNG stores its numbers.
std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// The bytes of a chunk's data start after its 8-byte length and type.
std::size_t chunk_at(const std::string& file, const char* type) { return file.find(type) + 4; }

// Reads the four bytes just before the type, which are the chunk's big-endian length. Like
// chunk_at, it takes the first place the type's letters appear in the file.
std::size_t chunk_length(const std::string& file, const char* type)
{
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + file.find(type) - 4);
    return (std::size_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

TEST(LoadPng, DamagedFilesEndInTheFatalAlert)
{
    // Adding the IDAT length to its data start lands on the first CRC byte. The cut file keeps
    // only 4 IDAT data bytes, and bad_sig changes the signature's second byte.
    const std::string good = make_png(picture(16, 16, 6, 8, bytes(16 * 16 * 4, 0x44)));
    std::string bad_crc = good;
    bad_crc[chunk_at(good, "IDAT") + chunk_length(good, "IDAT")] ^= 0x5A;
    const std::string sig_only = good.substr(0, 8);
    const std::string cut = good.substr(0, chunk_at(good, "IDAT") + 4);
    std::string bad_sig = good;
    bad_sig[1] = 'Q';
    const struct {
        const char* what;
        std::string file;
        const char* png_error; // the notice libpng's message raises first; null: none
        const char* fatal_line2;
    } cases[] = {
        {"8-byte signature alone", sig_only, "PNG Read Error, overran end of buffer!", "setjmp(png_ptr->jmpbuf"},
        {"cut inside IDAT", cut, "PNG Read Error, overran end of buffer!", "setjmp(png_ptr->jmpbuf"},
        {"IDAT CRC wrong", bad_crc, "IDAT: CRC error", "setjmp(png_ptr->jmpbuf"},
        {"not a PNG signature", bad_sig, nullptr, "is_png=!png_sig_cmp(png_io_buf,0,8)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alert_recorder rec;
        mapped_file f(c.file);
        unsigned char* px = nullptr;
        TEX_image_desc d{};
        EXPECT_THROW(TEX_load_png("t.png", f.get(), px, 0, GL_RGBA, 0, 0, 0, d), fatal_alert);
        EXPECT_EQ(px, nullptr); // an allocated buffer is freed on the way out
        const auto& a = rec.alerts();
        ASSERT_EQ(a.size(), c.png_error ? 2u : 1u);
        if (c.png_error) {
            EXPECT_EQ(a[0].type, t_alert);
            EXPECT_EQ(a[0].lines.l1, "PNG error!");
            EXPECT_EQ(a[0].lines.l2, c.png_error);
        }
        EXPECT_EQ(a.back().type, t_exit);
        EXPECT_EQ(a.back().lines.l1, "PING-FILE ERROR!");
        EXPECT_EQ(a.back().lines.l2, c.fatal_line2);
        EXPECT_EQ(a.back().lines.l3, "t.png");
    }
}

// A chunk as a file holds it: its length, type, data and CRC.
std::string chunk(const std::string& type, const std::string& data)
{
    // The CRC covers the type and data but not the four length bytes, as PNG defines it.
    std::string c = be32(static_cast<std::uint32_t>(data.size())) + type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), static_cast<uInt>(c.size() - 4));
    return c + be32(static_cast<std::uint32_t>(crc));
}

// The most memory this process has held so far, in KiB.
long peak_kib()
{
    // On Linux, ru_maxrss is the peak resident size in KiB.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A 45-byte file whose chunk declares 1.5 GB: libpng only warns about such a
// length, then asked for the whole of it and cleared it before finding that
// the file ends. Now the chunk takes no more than a picture would, and the
// file, cut short, ends in the fatal alert as any damaged one does.
TEST(LoadPng, AChunkDeclaringGigabytesTakesNoMoreThanAPicture)
{
    // 33 bytes are the 8-byte signature plus IHDR's length, type, 13 data bytes and CRC.
    const std::string head = make_png(picture(16, 16, 6, 8, bytes(16 * 16 * 4, 0x44))).substr(0, 33); // signature, IHDR
    for (const char* type : {"sPLT", "tEXt", "zTXt", "iTXt", "pCAL", "sCAL"}) {
        SCOPED_TRACE(type);
        // Length, type and four data bytes make 33 + 12 = 45, so the file ends right after the
        // chunk starts.
        const std::string file = head + be32(0x6000100C) + type + "abcd";
        ASSERT_EQ(file.size(), 45u);
        alert_recorder rec;
        xer_capture log;
        mapped_file f(file);
        unsigned char* px = nullptr;
        TEX_image_desc d{};
        const long before = peak_kib();
        EXPECT_THROW(TEX_load_png("t.png", f.get(), px, 0, GL_RGBA, 0, 0, 0, d), fatal_alert);
        // The peak may grow by less than 64 MiB while the file is read.
        EXPECT_LT(peak_kib() - before, 64 * 1024) << "KiB more at the peak";
        const auto& a = rec.alerts();
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(a[0].lines.l2, "PNG Read Error, overran end of buffer!");
        EXPECT_EQ(a[1].lines.l1, "PING-FILE ERROR!");
        // libpng's warning is logged with a trailing comma, a space and a newline.
        const std::string warned = "PNG warning! " + std::string(type) + ": chunk data is too large, \n";
        EXPECT_NE(log.text().find(warned), std::string::npos) << log.text();
    }
}

// A whole chunk larger than a chunk may take is passed over with warnings:
// text unread, a suggested palette refused its memory. The picture, which
// needs neither, loads.
TEST(LoadPng, AnOversizedChunkIsPassedOverAndThePictureLoads)
{
    const std::string good = make_png(picture(2, 2, 2, 8, rgb_2x2, gamma_2_2));
    // "Comment", a NUL, then 2 MiB (2 << 20 bytes) of text, inserted after IHDR so the picture's
    // own chunks follow it.
    const std::string data = "Comment" + std::string(1, '\0') + std::string(2 << 20, 'x');
    const struct {
        const char* type;
        bool refused_memory; // read, and refused its block
    } cases[] = {{"tEXt", false}, {"zTXt", false}, {"iTXt", false}, {"sPLT", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        xer_capture log;
        const loaded l = load(good.substr(0, 33) + chunk(c.type, data) + good.substr(33), GL_RGB, 0);
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.pixels, (bytes{70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}));
        const std::string type = c.type;
        EXPECT_NE(log.text().find("PNG warning! " + type + ": chunk data is too large, \n"), std::string::npos)
            << log.text();
        // Only sPLT is read and then refused its block; the text chunks never log an out-of-memory
        // warning.
        EXPECT_EQ(log.text().find("PNG warning! " + type + ": out of memory, \n") != std::string::npos, c.refused_memory)
            << log.text();
    }
}

// The largest pictures the reader takes load whole within those limits: 8-bit
// RGBA, and 16-bit interlaced, which needs libpng's widest rows.
TEST(LoadPng, TheLargestPicturesLoadWhole)
{
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16-bit, interlaced" : "8-bit");
        // Red is x's low byte, green y's, blue x XOR y, and alpha 0x80, so any pixel read back
        // shows where it came from.
        png_spec s = rgba_png_spec(TEX_max_side, TEX_max_side, [](int x, int y) {
            return std::uint32_t(x & 0xFF) << 24 | std::uint32_t(y & 0xFF) << 16 | std::uint32_t((x ^ y) & 0xFF) << 8 |
                   0x80;
        });
        if (deep) {
            bytes wide(s.rows.size() * 2);
            // Each 8-bit sample becomes two equal bytes. The 16-bit file's high bytes then match
            // the 8-bit picture, and both passes check the same values.
            for (std::size_t i = 0; i < s.rows.size(); ++i) wide[2 * i] = wide[2 * i + 1] = s.rows[i];
            s.rows.swap(wide);
            s.bit_depth = 16;
            s.interlace = true;
        }
        s.gamma = gamma_2_2;
        s.compression_level = 1;
        const loaded l = load(make_png(s), GL_RGBA, 0);
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.desc.width, TEX_max_side);
        EXPECT_EQ(l.desc.height, TEX_max_side);
        ASSERT_EQ(l.pixels.size(), std::size_t(TEX_max_side) * TEX_max_side * 4);
        for (const int y : {0, 1, 700, TEX_max_side - 1})
            for (const int x : {0, 1, 333, TEX_max_side - 1}) {
                // Buffer rows are bottom-up, so file row y sits at buffer row TEX_max_side - 1 -
                // y.
                const std::size_t at = (std::size_t(TEX_max_side - 1 - y) * TEX_max_side + x) * 4; // bottom-up
                EXPECT_EQ(bytes(l.pixels.begin() + at, l.pixels.begin() + at + 4),
                          (bytes{static_cast<unsigned char>(x & 0xFF), static_cast<unsigned char>(y & 0xFF),
                                 static_cast<unsigned char>((x ^ y) & 0xFF), 0x80}))
                    << x << "," << y;
            }
    }
}

TEST(LoadPng, ShortFilesAndBadArguments)
{
    alert_recorder rec;
    const std::string good = make_png(picture(1, 1, 2, 8, {1, 2, 3}));
    TEX_image_desc d{};
    unsigned char* px = nullptr;
    // Seven bytes are too few for the 8-byte signature. Like an empty mapping, that returns 0
    // without any alert.
    mapped_file seven(good.substr(0, 7));
    EXPECT_EQ(TEX_load_png("t.png", seven.get(), px, 0, GL_RGB, 0, 0, 0, d), 0);
    xmap_class nothing("");
    EXPECT_EQ(TEX_load_png("t.png", &nothing, px, 0, GL_RGB, 0, 0, 0, d), 0);
    EXPECT_TRUE(rec.alerts().empty());
    mapped_file f(good);
    // GL_BGRA as the desired format raises the fatal alert, and px stays null.
    EXPECT_THROW(TEX_load_png("t.png", f.get(), px, 0, GL_BGRA, 0, 0, 0, d), fatal_alert);
    EXPECT_EQ(rec.alerts().back().lines.l1, "Illegal bits per pixel");
    EXPECT_EQ(px, nullptr);
}

TEST(LoadPng, WarningsAreLoggedAndDecodingGoesOn)
{
    std::string file = make_png(picture(1, 1, 2, 8, {128, 128, 128}));
    // gAMA's data is 4 bytes, so data start + 4 is the first byte of its CRC.
    file[chunk_at(file, "gAMA") + 4] ^= 1; // the gAMA chunk's CRC no longer matches: it is dropped
    xer_capture log;
    const loaded l = load(file, GL_RGB, 0);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.pixels, (bytes{145, 145, 145})); // without its gAMA, taken as made for 1.8
    EXPECT_NE(log.text().find("PNG warning! gAMA: CRC error, \n"), std::string::npos) << log.text();
}

// Rows with pad are read back with row_pixels w + pad/bpp. For example, RGBA 3 x 2 with pad 4
// gives a 16-byte stride and 4-pixel rows. Only the picture bytes of each row are compared, and
// the writer's ".tmp" name must be gone afterwards.
TEST(SavePng, WrittenPicturesReadBackTheSame)
{
    temp_dir dir;
    const struct {
        int format;
        int w, h, pad;
    } cases[] = {{GL_RGB, 2, 2, 0}, {GL_RGBA, 3, 2, 4}, {GL_ALPHA, 5, 3, 3}};
    std::mt19937 rng(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const int bpp = TEX_bytes_per_pixel(c.format), stride = c.w * bpp + c.pad;
        bytes px(std::size_t(stride) * c.h);
        for (auto& v : px) v = static_cast<unsigned char>(rng());
        const std::string name = dir / "s.png";
        ASSERT_EQ(TEX_save_png(name, {c.format, c.w, c.h, c.pad, 0}, px.data()), 1);
        EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
        const loaded l = load(read_file(name), static_cast<unsigned>(c.format), 0, c.pad ? c.w + c.pad / bpp : 0);
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.desc.format, c.format);
        for (int y = 0; y < c.h; ++y)
            EXPECT_EQ(bytes(l.pixels.begin() + y * stride, l.pixels.begin() + y * stride + c.w * bpp),
                      bytes(px.begin() + y * stride, px.begin() + y * stride + c.w * bpp)) << "row " << y;
    }
}

TEST(SavePng, ScreenshotFromTheStagingBuffer)
{
    temp_dir dir;
    HL_fill_tables();
    // Fills 24 bytes (i x 9, from 0 to 207). The reload must give them back unchanged and in the
    // same order.
    for (int i = 0; i < 4 * 3 * 2; ++i) scratch_array[i] = static_cast<unsigned char>(i * 9);
    write_png_to_disk(dir / "shot.png", 4, 2, 3);
    const loaded l = load(read_file(dir / "shot.png"), GL_RGB, 0);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.pixels, bytes(scratch_array, scratch_array + 24));
}

TEST(SavePng, FailuresLeaveNoPartialFile)
{
    temp_dir dir;
    std::mt19937 rng(9);
    bytes noise(256 * 256 * 3);
    for (auto& v : noise) v = static_cast<unsigned char>(rng());
    const TEX_image_desc d{GL_RGB, 256, 256, 0, 0};
    // A folder that does not exist makes the save return 0.
    EXPECT_EQ(TEX_save_png(dir / "missing/x.png", d, noise.data()), 0);
    write_file(dir / "full.png", "earlier");
    {
        alert_recorder rec;
        // While limit lives, a file cannot grow past 50000 bytes. 256 x 256 RGB noise is 196608
        // bytes that hardly compress, so the write fails partway through with libpng's error.
        file_size_limit limit(50000);
        EXPECT_EQ(TEX_save_png(dir / "full.png", d, noise.data()), 0);
        ASSERT_FALSE(rec.alerts().empty());
        EXPECT_EQ(rec.alerts()[0].lines.l1, "PNG error!");
    }
    // The failed save leaves the earlier file whole and removes its temporary.
    EXPECT_EQ(read_file(dir / "full.png"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir / "full.png.tmp"));
    // A width of 0 returns 0 and creates no file.
    EXPECT_EQ(TEX_save_png(dir / "zero.png", {GL_RGB, 0, 4, 0, 0}, noise.data()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "zero.png"));
    alert_recorder rec;
    EXPECT_THROW(TEX_save_png(dir / "bgr.png", {GL_BGR, 4, 4, 0, 0}, noise.data()), fatal_alert);
    EXPECT_EQ(rec.alerts().back().lines.l1, "Illegal pixel format for png-write.");
}

} // namespace
