/*
 * A single recorder collects a Windows metafile as 16-bit words while a plot is drawn, and Close
 * writes it to the path Open gave. Each drawing call becomes one record through Record, which
 * sizes the record, range-checks every parameter and appends it only while the recorder is open.
 * Start writes the preamble that creates and selects the brush, pen and font objects. PenUpToDate,
 * BrushUpToDate and FontUpToDate compare the canvas with cached values and emit delete, create and
 * select records only when something changed. Close puts the placeable and standard headers in
 * front of the records.
 */
#include "Metafile.h"

#include "WholeFile.h"
#include "plotcommon.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvane::plot {

// One recorder for the program, made on first use; Open must run before records are kept, and
// Close writes them out.
MetafileRecorder& Metafile() {
    static MetafileRecorder recorder;
    return recorder;
}

// Resets every count so a second metafile shares nothing with the last one. Coordinates of -1 mean
// no known pen position, because Word refuses negative values, so no real point can equal it.
void MetafileRecorder::Open(const std::string& path) {
    path_ = path;
    words_.clear();
    totalWords_ = largest_ = 0;
    lastX_ = lastY_ = -1;
    open_ = true;
}

void MetafileRecorder::Word(std::vector<uint16_t>& out, int value) {
    // Each parameter must fit one unsigned word: -1 or 65536 throws rather than wrapping.
    if (value < 0 || value > 0xFFFF) throw PlotRangeError("metafile value out of range");
    out.push_back(static_cast<uint16_t>(value));
}

// A record is its size in words (low word first), the function number, then one word per
// parameter. For two parameters that is 5 words. Parameters are checked even while closed, so a
// bad value throws either way.
void MetafileRecorder::Record(uint16_t function, const std::vector<int>& params) {
    const size_t size = 3 + params.size();
    if (size > static_cast<size_t>(wmf::MaxRecordWords)) throw PlotRangeError("metafile record too long");
    std::vector<uint16_t> rec;
    rec.reserve(size);
    rec.push_back(static_cast<uint16_t>(size & 0xFFFF));
    rec.push_back(static_cast<uint16_t>(size >> 16));
    rec.push_back(function);
    for (int p : params) Word(rec, p);
    if (!open_) return;
    words_.insert(words_.end(), rec.begin(), rec.end());
    totalWords_ += static_cast<uint32_t>(size);
    largest_ = std::max<uint32_t>(largest_, static_cast<uint32_t>(size));
    // Any record other than a move or line may leave the position unknown, so the next MoveTo is
    // written again.
    if (function != wmf::MoveTo && function != wmf::LineTo) lastX_ = lastY_ = -1;
}

// A colour takes two words: green and red in the first, and blue plus a fixed high part in the
// second.
void MetafileRecorder::Colour(std::vector<int>& params, TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    params.push_back((GetGValue(rgb) << 8) + GetRValue(rgb));
    params.push_back(GetBValue(rgb) + 512);
}

// Returns false with nothing written when not open. The end-of-file record goes in before the
// headers, so the size and largest-record fields count it.
bool MetafileRecorder::Close() {
    if (!open_) return false;
    Record(wmf::Eof, {});
    open_ = false;
    const auto& st = Common();
    // Bounds are clamped to 0..0x7FFF so a negative or oversized plot still gives valid header
    // words.
    const int w = std::clamp(st.width, 0, 0x7FFF), h = std::clamp(st.height, 0, 0x7FFF);
    std::vector<uint16_t> head;
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    head = {static_cast<uint16_t>(wmf::PlaceableKey & 0xFFFF), static_cast<uint16_t>(wmf::PlaceableKey >> 16),
            0, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), 96, 0, 0};
    // The checksum is the XOR of the ten header words before it.
    uint16_t sum = 0;
    for (uint16_t v : head) sum ^= v;
    head.push_back(sum);
    // Standard header: memory metafile, 9 words, version 3.0, size, objects,
    // largest record, no parameters.
    const uint32_t size = 9 + static_cast<uint32_t>(words_.size());
    const uint16_t standard[9] = {1, 9, 0x0300, static_cast<uint16_t>(size & 0xFFFF), static_cast<uint16_t>(size >> 16),
                                  5, static_cast<uint16_t>(largest_ & 0xFFFF), static_cast<uint16_t>(largest_ >> 16), 0};
    head.insert(head.end(), standard, standard + 9);
    std::string bytes;
    bytes.reserve(2 * (head.size() + words_.size()));
    // Both headers and then the records are written as little-endian bytes, low byte first.
    for (const auto* v : {&head, &words_})
        for (uint16_t x : *v) {
            bytes += static_cast<char>(x & 0xFF);
            bytes += static_cast<char>(x >> 8);
        }
    // Whole or not at all: a cut metafile would replace the last good one.
    return files::TryWriteWhole(path_, bytes);
}

void MetafileRecorder::Comment(const std::string& text) {
    // Escape record: a function code, the byte count, then the text two bytes per word, low byte
    // first. For "abc" that is 3, then 'a'|'b'<<8, then 'c' with a zero high byte.
    std::vector<int> p = {15, static_cast<int>(text.size())};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int lo = static_cast<unsigned char>(text[i]);
        const int hi = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        p.push_back(lo | (hi << 8));
    }
    Record(wmf::Escape, p);
}

void MetafileRecorder::Start(bool drawFrame) {
    auto& st = Common();
    ICanvas& c = *st.canvas;
    const int m = st.multiplier;
    Comment("Orvane plot");
    Comment("drawn by the plot library");
    Record(wmf::SetMapMode, {8});
    Record(wmf::SetWindowOrg, {0, 0});
    // Records give y before x, as every record here does: height, then width.
    Record(wmf::SetWindowExt, {st.height, st.width});
    std::vector<int> brush = {0};
    Colour(brush, st.back);
    brush.push_back(0);
    Record(wmf::CreateBrush, brush);
    // The brush is object 0, the pen is 1 and the font is 2. The Update methods delete and
    // re-create these same numbers.
    Record(wmf::SelectObject, {0});
    std::vector<int> pen = {0, m, 0};
    Colour(pen, st.fore);
    pen.push_back(0);
    Record(wmf::CreatePen, pen);
    Record(wmf::SelectObject, {1});
    // The frame is inset by half the pen width, so a wide pen stays inside the plot.
    if (drawFrame) Record(wmf::Rectangle, {st.height, st.width, m / 2, m / 2});
    // No style FontUpToDate computes is negative, so the font is always recreated here.
    fontStyle_ = -2; // forces the font record
    FontUpToDate();
    // Red and lime pens are created once, as objects 3 and 4, for later selection.
    for (TColor colour : {clRed, clLime}) {
        std::vector<int> p = {0, 1, 0};
        Colour(p, colour);
        p.push_back(0);
        Record(wmf::CreatePen, p);
        Record(wmf::SelectObject, {colour == clRed ? 3 : 4});
    }
    // The foreground pen is selected again after the two coloured pens.
    Record(wmf::SelectObject, {1});
    Record(wmf::SetBkMode, {1});
    // The cached state now matches what the records selected, so the Update methods start from it.
    penColour_ = st.fore;
    penStyle_ = 0;
    penWidth_ = m;
    brushColour_ = st.back;
    brushStyle_ = 0;
    textAlign_ = 0;
    (void)c;
}

void MetafileRecorder::PenUpToDate() {
    auto& st = Common();
    // In single-colour mode the pen keeps the foreground colour that Start gave it.
    if (st.singleColour || !st.canvas) return;
    const CanvasPen& p = st.canvas->pen;
    const int style = static_cast<int>(p.style) & 0x7F;
    if (p.color == penColour_ && style == penStyle_ && p.width == penWidth_) return;
    Record(wmf::DeleteObject, {1});
    // A negative width is recorded as 0, but the cache keeps the canvas value, so the comparison
    // stays exact.
    std::vector<int> params = {style, std::max(p.width, 0), 0};
    Colour(params, p.color);
    params.push_back(0);
    Record(wmf::CreatePen, params);
    Record(wmf::SelectObject, {1});
    penColour_ = p.color;
    penStyle_ = style;
    penWidth_ = p.width;
}

void MetafileRecorder::BrushUpToDate() {
    auto& st = Common();
    if (!st.canvas) return;
    const CanvasBrush& b = st.canvas->brush;
    const int style = static_cast<int>(b.style);
    if (b.color == brushColour_ && style == brushStyle_) return;
    Record(wmf::DeleteObject, {0});
    // Styles 0 and 1 pass as they are. A higher style becomes the hatched brush style with hatch
    // style - 2: style 4 records brush style 2, hatch 2.
    std::vector<int> params = {style > 1 ? 2 : style};
    Colour(params, b.color);
    params.push_back(style > 1 ? style - 2 : 0);
    Record(wmf::CreateBrush, params);
    Record(wmf::SelectObject, {0});
    brushColour_ = b.color;
    brushStyle_ = style;
}

void MetafileRecorder::FontUpToDate() {
    auto& st = Common();
    if (!st.canvas) return;
    ICanvas& c = *st.canvas;
    const CanvasFont& f = c.font;
    const int style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
    // When only the colour differs, a SetTextColor record is enough and the font object is kept.
    if (style == fontStyle_ && f.size == fontSize_ && f.name == fontName_ && st.textAngle == fontAngle_) {
        if (f.color != fontColour_) {
            std::vector<int> p;
            Colour(p, f.color);
            Record(wmf::SetTextColor, p);
            fontColour_ = f.color;
        }
    } else {
        Record(wmf::DeleteObject, {2});
        const CanvasSize metric = c.TextExtent("0");
        // The angle is folded into 0..90. For 135 degrees, a = 45, and with a digit height of 28
        // the extra spacing is round(28·45/14/90) = 1.
        int a = ((st.textAngle % 180) + 180) % 180;
        if (a > 90) a = 180 - a;
        const int extra = RoundInt(metric.cy * a / 14.0 / 90.0);
        // Escapement is in tenths of a degree from 0 to 3599: -30 degrees gives 3300.
        const int escapement = ((st.textAngle % 360) + 360) % 360 * 10;
        std::vector<int> p = {metric.cy, metric.cx, escapement, escapement, f.bold ? 700 : 400,
                              (f.italic ? 1 : 0) | ((f.underline ? 1 : 0) << 8), (f.strikeOut ? 1 : 0) | (1 << 8), 0,
                              GetSettingInt(1) == 1 ? 5 : 0};
        // At most 31 characters, then a terminating NUL, padded to an even byte count so they pack
        // two per word.
        std::string name = f.name.substr(0, 31);
        name.push_back('\0');
        if (name.size() % 2) name.push_back('\0');
        for (size_t i = 0; i < name.size(); i += 2)
            p.push_back(static_cast<unsigned char>(name[i]) | (static_cast<unsigned char>(name[i + 1]) << 8));
        Record(wmf::CreateFont, p);
        Record(wmf::SetTextCharExtra, {extra});
        Record(wmf::SelectObject, {2});
        std::vector<int> colour;
        Colour(colour, f.color);
        Record(wmf::SetTextColor, colour);
        fontStyle_ = style;
        fontSize_ = f.size;
        fontName_ = f.name;
        fontColour_ = f.color;
        fontAngle_ = st.textAngle;
    }
    // Alignment is checked on every call, whichever branch ran.
    if (c.textAlign != textAlign_) {
        Record(wmf::SetTextAlign, {c.textAlign});
        textAlign_ = c.textAlign;
    }
}

void MetafileRecorder::MoveTo(int x, int y) {
    // A move to the current position, or a zero-length line in LineTo, writes nothing.
    if (x == lastX_ && y == lastY_) return;
    Record(wmf::MoveTo, {y, x});
    lastX_ = x;
    lastY_ = y;
}

void MetafileRecorder::LineTo(int x, int y) {
    if (x == lastX_ && y == lastY_) return;
    Record(wmf::LineTo, {y, x});
    lastX_ = x;
    lastY_ = y;
}

// The corners go in reverse order: bottom, right, top, left.
void MetafileRecorder::Rectangle(int l, int t, int r, int b) { Record(wmf::Rectangle, {b, r, t, l}); }
void MetafileRecorder::Ellipse(int l, int t, int r, int b) { Record(wmf::Ellipse, {b, r, t, l}); }

void MetafileRecorder::Pixel(int x, int y, TColor colour) {
    std::vector<int> p;
    Colour(p, colour);
    p.push_back(y);
    p.push_back(x);
    Record(wmf::SetPixel, p);
}

void MetafileRecorder::Polygon(const std::vector<CanvasPoint>& points) {
    // A 30-point polygon is 1 + 60 parameters, 64 words with the record head. Unlike the
    // single-point records, its points give x before y.
    if (points.size() > 30) throw PlotRangeError("polygon too long for a metafile record");
    std::vector<int> p = {static_cast<int>(points.size())};
    for (const auto& pt : points) {
        p.push_back(pt.x);
        p.push_back(pt.y);
    }
    Record(wmf::Polygon, p);
}

namespace {
void PackText(std::vector<int>& p, const std::string& text) {
    std::string t = text;
    // An odd-length text is padded with a space; the count recorded beside it stays the unpadded
    // length.
    if (t.size() % 2) t.push_back(' ');
    for (size_t i = 0; i < t.size(); i += 2)
        p.push_back(static_cast<unsigned char>(t[i]) | (static_cast<unsigned char>(t[i + 1]) << 8));
}
} // namespace

void MetafileRecorder::TextOut(int x, int y, const std::string& text) {
    std::vector<int> p = {static_cast<int>(text.size())};
    PackText(p, text);
    p.push_back(y);
    p.push_back(x);
    Record(wmf::TextOut, p);
}

void MetafileRecorder::ExtTextOut(int x, int y, const std::string& text) {
    // The options word is 0, and the text follows the position and count.
    std::vector<int> p = {y, x, static_cast<int>(text.size()), 0};
    PackText(p, text);
    Record(wmf::ExtTextOut, p);
}

void MetafileRecorder::MixMode(int rop2) { Record(wmf::SetROP2, {rop2}); }

void MetafileRecorder::DrawGridLines(bool vertical, int a, int b) {
    auto& st = Common();
    // Nothing is drawn, and the pen is not touched, when neither list holds a line.
    if (!st.canvas || (majorGrid.empty() && minorGrid.empty())) return;
    CanvasPen& pen = st.canvas->pen;
    const TColor colour = pen.color;
    pen.style = PenStyle::Dot;
    // A vertical line stands at x = p from y = a to b; a horizontal line lies at y = p from x = a
    // to b.
    auto lines = [&](const std::vector<uint16_t>& list) {
        for (uint16_t p : list) {
            if (vertical) {
                MoveTo(p, a);
                LineTo(p, b);
            } else {
                MoveTo(a, p);
                LineTo(b, p);
            }
        }
    };
    // Minor lines use the pen colour mixed with the background; major lines use the pen colour
    // itself.
    pen.color = MixColours(colour, st.back, 1, 3);
    PenUpToDate();
    lines(minorGrid);
    pen.color = colour;
    PenUpToDate();
    lines(majorGrid);
    // The pen ends solid, whatever style it had before.
    pen.style = PenStyle::Solid;
    PenUpToDate();
}

} // namespace orvane::plot
