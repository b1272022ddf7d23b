// The status window's picture written on a disk that is full.
#include "FullFileSystem.h"
#include "JpegWriter.h"
#include "TestFiles.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>

#include <sys/stat.h>

namespace orvane::test {
namespace {

// Noise, so that the picture takes more than the page the old file held.
QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::minstd_rand random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000u);
    return image;
}

// A full disk (recordings fill disks; quotas) keeps the picture that was
// there, adds no cut one, and says why in the system's words.
TEST(JpegWriter, OnAFullDiskThePictureThatWasThereStays) {
    FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string folder = fs.Path("pictures"), old = "an earlier picture";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFileBytes(folder + "/status.jpg", old);
    fs.Fill();
    const QImage image = Noise(320, 200);
    for (const char* name : {"status.jpg", "new.jpg"}) {
        std::string error;
        EXPECT_FALSE(WriteJpeg(image, folder + "/" + name, 95, error)) << name;
        EXPECT_EQ(error, std::strerror(ENOSPC)) << name;
    }
    EXPECT_EQ(ReadFileBytes(folder + "/status.jpg"), old);
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"status.jpg"});

    // With room again the same picture is written whole.
    fs.Empty();
    std::string error;
    ASSERT_TRUE(WriteJpeg(image, folder + "/status.jpg", 95, error)) << error;
    const QImage back(QString::fromStdString(folder + "/status.jpg"));
    EXPECT_EQ(back.size(), image.size());
}

} // namespace
} // namespace orvane::test
