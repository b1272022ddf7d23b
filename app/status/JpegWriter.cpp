/*
 * Writes a `QImage` as a JPEG file using libjpeg. The image is first converted to 8-bit RGB, then
 * compressed into a memory buffer that libjpeg grows. That buffer is written to the path in one
 * call. libjpeg's fatal errors are turned into a returned message by a `setjmp`/`longjmp` pair
 * around the compression, and the buffer is freed on both the success and failure paths.
 */
#include "JpegWriter.h"

#include "WholeFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <jpeglib.h>

namespace orvane {

namespace {
// `base` must stay the first member, because `OnError` casts libjpeg's `jpeg_error_mgr` pointer
// back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default `error_exit`, which ends the process. It keeps the formatted message
// and jumps back to `Compress`'s `setjmp`.
void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Compresses into memory that libjpeg allocates in *out; the caller frees it,
// also when this fails.
bool Compress(const QImage& rgb, int quality, unsigned char** out, unsigned long* size, std::string& error) {
    jpeg_compress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.message[0] = '\0';
    // `setjmp` returns nonzero only after `OnError` jumps here; the compress object is destroyed
    // and the kept message is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        error = err.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, so the const scan line is cast for the call. Each
        // RGB888 row is 3 bytes per pixel, matching `input_components`.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace

bool WriteJpeg(const QImage& image, const std::string& path, int quality, std::string& error) {
    if (image.isNull()) {
        error = "no image";
        return false;
    }
    // `Format_RGB888` gives the 3-byte R,G,B pixel layout that `JCS_RGB` with 3 components
    // expects.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const bool compressed = Compress(rgb, quality, &bytes, &size, error);
    // The whole picture or none: a full disk leaves the file that was there.
    const bool written =
        compressed && files::TryWriteWhole(path, std::string_view(reinterpret_cast<const char*>(bytes), size), &error);
    // Freed on both paths; if libjpeg allocated nothing, `bytes` is still null and `free` does
    // nothing.
    std::free(bytes);
    return written;
}

} // namespace orvane
