// Paths as bytes up to the file call, and the text that shows them: with
// names in Windows-1252, as files copied from old media and shares carry.
#include "FilePath.h"

#include "TestFiles.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

using namespace orvane::files;
using orvane::test::NamesWithReplacementCharacter;
using orvane::test::ReadFileBytes;
using orvane::test::TemporaryFolder;
using orvane::test::WriteFileBytes;

// "Düsseldorf" as a Windows-1252 name, and as text.
const std::string kCp1252 = "D\xFCsseldorf";
const std::string kText = "D\xC3\xBCsseldorf";

// Valid UTF-8 passes through unchanged, and other bytes are read as Windows-1252. Each case is
// checked as bytes, as a QString, and for the absence of U+FFFD, so no byte may fall back to the
// replacement mark.
TEST(FilePath, APathShowsAsTextAndATextNamesItsUtf8) {
    const struct {
        std::string path, shown;
    } cases[] = {
        {kCp1252, kText},
        {kText, kText},
        {"/data/\x80\x9F\xFF.owk", "/data/\xE2\x82\xAC\xC5\xB8\xC3\xBF.owk"},
        {"/plain/ascii name.orv", "/plain/ascii name.orv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ShownPathText(c.path), c.shown);
        EXPECT_EQ(ShownPath(c.path).toStdString(), c.shown);
        EXPECT_FALSE(ShownPath(c.path).contains(QChar(0xFFFD)));
    }
    // PathOfText always yields UTF-8 bytes and never restores a Windows-1252 name. Keeping a
    // stored legacy path is left to PathOfBox.
    EXPECT_EQ(PathOfText(QString::fromUtf8(kText)), kText);
}

// PathOfBox returns the stored bytes when the box text equals ShownPath(stored). Any other text is
// taken as typed and becomes its UTF-8 bytes.
TEST(FilePath, ABoxKeepsThePathsBytesUntilItsTextChanges) {
    const std::string stored = "/home/ann/" + kCp1252 + "/take.orv";
    // Unchanged: the stored bytes, though the box holds their text.
    EXPECT_EQ(PathOfBox(ShownPath(stored), stored), stored);
    // Typed by the user, the very text shown included when the stored path
    // is UTF-8 already.
    EXPECT_EQ(PathOfBox(QString::fromUtf8("/home/ann/K\xC3\xB6ln/take.orv"), stored), "/home/ann/K\xC3\xB6ln/take.orv");
    // An empty box gives an empty path, not the stored one.
    EXPECT_EQ(PathOfBox(QString(), stored), "");
    // For a stored UTF-8 path, the shown text and the typed text are the same, so both readings
    // give the same bytes.
    EXPECT_EQ(PathOfBox(QString::fromUtf8(kText), kText), kText);
}

// Percent escapes decode to raw bytes, so %FC is one byte rather than a UTF-8 pair. An empty host
// or localhost in any case means this machine; any other host keeps a leading "//". Other schemes
// give an empty path.
TEST(FilePath, AFileUrlGivesThePathsBytes) {
    const struct {
        const char* url;
        std::string path;
    } cases[] = {
        {"file:///tmp/D%FCsseldorf.orv", "/tmp/" + kCp1252 + ".orv"},
        {"file:///tmp/D%C3%BCsseldorf.orv", "/tmp/" + kText + ".orv"},
        {"file:///tmp/a%20b%25c.orv", "/tmp/a b%c.orv"},
        {"file:///tmp/%23%3F%20", "/tmp/#? "},
        {"file://server/share/D%FC", "//server/share/" + std::string("D\xFC")},
        // This machine by name, in any case; a name that only begins so is another.
        {"file://localhost/tmp/a%20b", "/tmp/a b"},
        {"file://LocalHost/tmp/D%FC", "/tmp/" + std::string("D\xFC")},
        {"file://localhost.example/tmp/a", "//localhost.example/tmp/a"},
        {"file:/tmp/a%20b", "/tmp/a b"},
        // A NUL would cut the name short at the system's call: no file.
        {"file:///tmp/a%00b", ""},
        {"file://localhost/tmp/%00", ""},
        {"https://example.org/x.orv", ""},
        {"stream:host:23", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PathOfUrl(QUrl::fromEncoded(c.url)), c.path);
        // The same URL, parsed from its encoded bytes and from Latin-1 text, must give the same
        // path.
        EXPECT_EQ(PathOfUrl(QUrl(QString::fromLatin1(c.url))), c.path);
    }
    // As a drop hands them over: a URI list read by Qt's own mime data.
    QMimeData mime;
    // The list uses CRLF line ends, as text/uri-list does, and keeps the %FC escape that a drop
    // from another program may carry.
    mime.setData("text/uri-list", "file:///tmp/D%FCsseldorf.orv\r\nfile:///tmp/a%20b%25c.orv\r\n");
    const QList<QUrl> urls = mime.urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(PathOfUrl(urls[0]), "/tmp/" + kCp1252 + ".orv");
    EXPECT_EQ(PathOfUrl(urls[1]), "/tmp/a b%c.orv");
}

TEST(FilePath, AFileUrlOfAnyBytesComesBackWhole) {
    std::string name;
    // The name holds every byte from 1 to 255 except '/'. NUL is left out by starting at 1, since
    // neither NUL nor '/' can be part of a file name.
    for (int c = 1; c < 256; ++c)
        if (c != '/') name += static_cast<char>(c);
    for (const std::string& path : {"/tmp/" + name, "/tmp/" + kCp1252 + "/", std::string("/")}) {
        SCOPED_TRACE(path);
        const QUrl url = UrlOfPath(path);
        EXPECT_TRUE(url.isValid());
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(PathOfUrl(url), path);
        // As a link's text, and read back from it.
        EXPECT_EQ(PathOfUrl(QUrl(url.toString(QUrl::FullyEncoded))), path);
    }
}

TEST(FilePath, CleanAndAbsolutePathsAreWorkedOutOnTheBytes) {
    // A relative path keeps a ".." it cannot cancel: in "x/../../y", x/.. cancels and "../y" is
    // left. At the root, ".." stays "/".
    const std::pair<std::string, std::string> clean[] = {
        {"/a/./b/../c/", "/a/c"}, {"a//b", "a/b"},       {"/", "/"},     {"//x", "/x"},
        {"..", ".."},             {"x/../../y", "../y"}, {"/..", "/"},   {"./", "."},
        {"/a/b/..", "/a"},        {"/\xFC/./\xFC\xFC", "/\xFC/\xFC\xFC"},
    };
    for (const auto& [path, expected] : clean) EXPECT_EQ(CleanPath(path), expected) << path;

    TemporaryFolder dir;
    const std::string base = dir.path().toStdString();
    const std::string folder = base + "/" + kCp1252;
    ASSERT_TRUE(MakeFolders(folder));
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder has a Windows-1252 name, so relative paths resolve against bytes that are
    // not UTF-8.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    const struct {
        std::string path, from, expected;
    } absolute[] = {
        {"ws.owk", "", folder + "/ws.owk"},
        {"../x/./ws.owk", "", base + "/x/ws.owk"},
        {"sub/", "", folder + "/sub/"},
        {".", "", folder},
        {"ws.owk", "/opt/" + kCp1252 + "/", "/opt/" + kCp1252 + "/ws.owk"},
        {"ws.owk", "rel", folder + "/rel/ws.owk"},
        {"/abs/../" + kCp1252, "/opt", "/" + kCp1252},
    };
    // An empty `from` means the current folder, and a relative `from` is resolved against it
    // first. A trailing slash on the path is kept, while one on `from` is dropped.
    for (const auto& c : absolute) EXPECT_EQ(AbsolutePath(c.path, c.from), c.expected) << c.path << " from " << c.from;
    // Puts back the working folder so later tests resolve from where they started.
    std::filesystem::current_path(before);

    EXPECT_EQ(NameOf(folder + "/ws.owk"), "ws.owk");
    EXPECT_EQ(NameOf("/a/" + kCp1252), kCp1252);
    // A trailing slash leaves no name after it.
    EXPECT_EQ(NameOf("/a/"), "");
    EXPECT_EQ(NameOf("plain"), "plain");
}

TEST(FilePath, FoldersAndFilesAreMadeAndFoundUnderTheirOwnBytes) {
    TemporaryFolder dir;
    const std::string base = dir.path().toStdString();
    const std::string folder = base + "/" + kCp1252 + "/deep/" + kCp1252;
    EXPECT_FALSE(Exists(folder));
    ASSERT_TRUE(MakeFolders(folder));
    EXPECT_TRUE(IsFolder(folder));
    // Making a folder that is already there counts as success.
    EXPECT_TRUE(MakeFolders(folder)) << "a folder that is there already";
    // std::filesystem confirms, apart from the code under test, that the bytes name a real folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const std::string file = folder + "/" + kCp1252 + ".orv";
    {
        // Each QFile closes at the end of its block, so its write is done before the file is
        // opened again.
        QFile out;
        ASSERT_TRUE(OpenFile(out, file, QIODevice::WriteOnly)) << std::strerror(errno);
        out.write("first line\r\n");
    }
    EXPECT_TRUE(Exists(file));
    EXPECT_FALSE(IsFolder(file));
    {
        QFile out;
        // Append adds after the first line instead of replacing it.
        ASSERT_TRUE(OpenFile(out, file, QIODevice::WriteOnly | QIODevice::Append));
        out.write("second\r\n");
    }
    QFile in;
    ASSERT_TRUE(OpenFile(in, file, QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll().toStdString(), "first line\r\nsecond\r\n");
    in.close();
    {
        QFile out;
        ASSERT_TRUE(OpenFile(out, file, QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("new");
    }
    EXPECT_EQ(ReadFileBytes(file), "new");

    QFile missing;
    EXPECT_FALSE(OpenFile(missing, folder + "/none.orv", QIODevice::ReadOnly));
    // OpenFile leaves errno with the cause of failure, here a missing file.
    EXPECT_EQ(errno, ENOENT);
    QFile folderFile;
    EXPECT_FALSE(OpenFile(folderFile, folder, QIODevice::ReadOnly));
    // Folders cannot be made under a regular file.
    EXPECT_FALSE(MakeFolders(file + "/under a file"));

    // No name under base may hold U+FFFD, so every file and folder was made from its bytes, not
    // from text.
    EXPECT_TRUE(NamesWithReplacementCharacter(base).empty());
}

} // namespace
