/*
 * Checks the file helpers against real temporary folders: private temp folders, images decoded
 * from base64, data URLs, zlib packing, and setting a damaged file aside. Results are read back
 * from disk, so a returned path alone proves nothing. The failure tests also look at the folder
 * afterwards, because a failed call must leave neither a partial file nor a changed one. The
 * set-aside tests run moving and copying through the same cases, with a fixed time so that the new
 * names are known in advance.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <zlib.h>

#include "appcode/utils/file_tools.h"
#include "appcode/utils/main_app.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

using namespace rvx;

namespace {
// A file that cannot be opened reads as empty, so comparing with bytes that are not empty also
// proves that the file exists.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(TempDir, PrivateNewFolderEachTimeAndCleanedWhole) {
    const QString a = prepare_temp_dir();
    const QString b = prepare_temp_dir();
    EXPECT_NE(a, b);
    for (const QString& dir : {a, b}) {
        const QFileInfo info(dir);
        EXPECT_TRUE(info.isDir());
        // absolutePath() is the parent, so the folder must lie directly in the system's temp
        // folder.
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith("rytmovex_"));
        // The mask keeps only the rights of group and others, and none may be left: the content is
        // private to the owner.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
    }
    // A nested folder with a file in it, since removing just an empty folder would not be enough.
    QDir(a).mkpath("sub/deeper");
    QFile(a + "/sub/deeper/f").open(QIODevice::WriteOnly);
    clean_temp_dir(a);
    EXPECT_FALSE(QFileInfo::exists(a));

    // Without a path argument: the running application's folder.
    MainApp app;
    // The second folder is handed over through the application, which is where the call without an
    // argument finds its path.
    app.temp_dir = b;
    clean_temp_dir();
    EXPECT_FALSE(QFileInfo::exists(b));
}

TEST(TempDir, CleaningNothingOnlyReportsTheCacheLine) {
    MainApp app;
    app.debug = true;
    QTemporaryDir parent;
    // An empty path and a path that does not exist must both pass quietly: no exception, and no
    // line claiming a removal.
    for (const QString& folder : {QString(), parent.filePath("gone")}) {
        // A new capture for each pass, so the text holds the output of this one call.
        test::StdoutCapture out;
        EXPECT_NO_THROW(clean_temp_dir(folder));
        EXPECT_EQ(out.text(), "cleaning cache\n");
    }
    const QString dir = parent.filePath("d");
    QDir().mkdir(dir);
    test::StdoutCapture out;
    clean_temp_dir(dir);
    EXPECT_EQ(out.text(), "cleaning cache\nTemporary directory and all its contents removed: " + dir.toStdString() + "\n");
}

// The target folder sits one level inside another temporary folder, so a file name that climbs out
// of it leaves a trace that outside() can see.
class Base64Image : public ::testing::Test {
protected:
    QTemporaryDir outer;
    QString temp;
    void SetUp() override {
        temp = outer.filePath("rytmovex_test");
        QDir().mkdir(temp);
    }
    // Every entry of the outer folder besides temp: nothing may be written there.
    QStringList outside() const {
        // Hidden entries are listed as well, because an escaped name may begin with a dot.
        QStringList entries = QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        entries.removeAll("rytmovex_test");
        return entries;
    }
};

TEST_F(Base64Image, WritesOnceAndKeepsTheFirstImage) {
    const QString path = base64_image_to_temp_file("logo", "iVBORw==", "png", temp);
    EXPECT_EQ(path, temp + "/logo.png");
    EXPECT_EQ(read(path), QByteArray::fromHex("89504e47"));
    // The same name and extension give the same path, and the file already there wins: the new
    // data "AAAA" is not written.
    EXPECT_EQ(base64_image_to_temp_file("logo", "AAAA", "png", temp), path);
    EXPECT_EQ(read(path), QByteArray::fromHex("89504e47"));
    const QString jpg = base64_image_to_temp_file("logo", "AAAA", "jpg", temp);
    EXPECT_EQ(jpg, temp + "/logo.jpg");
    // Another extension makes a separate file. "AAAA" is four times six zero bits, which makes
    // three zero bytes.
    EXPECT_EQ(read(jpg), QByteArray(3, '\0'));
}

TEST_F(Base64Image, DecodesLeniently) {
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {"aGVs\nbG8=", "hello"},     // line breaks and other characters are passed over
        {"aGVsbG8=!!", "hello"},
        {"YQ===", "a"},              // decoding ends at the first complete padding
        {"YQ==YWJj", "a"},
        {"", ""},
    };
    int i = 0;
    for (const auto& [text, bytes] : cases) {
        // The running number gives each text a new file name. With a repeated name the first file
        // would be kept and the later texts would never be tested.
        const QString path = base64_image_to_temp_file(QString::number(i++), text, "bin", temp);
        EXPECT_EQ(read(path), bytes) << text.toStdString();
    }
}

TEST_F(Base64Image, WrongPaddingFailsBeforeAnyFileExists) {
    // "YQ" needs two padding signs and has none, "YQ=" has one, "aGVsbG8" lacks its single one,
    // and "Y" carries only six bits, too few for a byte.
    for (const char* bad : {"YQ", "YQ=", "aGVsbG8", "Y"}) {
        EXPECT_THROW(base64_image_to_temp_file("bad", bad, "png", temp), DecodingError) << bad;
        // Decoding has to finish before the file is created; a file left empty by a failure would
        // be taken for the finished image at the next call.
        EXPECT_TRUE(QDir(temp).isEmpty());
    }
}

TEST_F(Base64Image, OutsideNamesStayDirectlyInsideTheFolder) {
    struct Case { QString name; QString extension; };
    // The names try parent folders, absolute paths, backslashes, empty parts and separators in the
    // extension. Some pairs differ only slightly, such as an empty extension and ".", and must
    // still give different files.
    const std::vector<Case> cases = {
        {"../escape", "png"}, {"/etc/escape", "png"}, {"..", ""}, {"", ""}, {"", "."},
        {"a\\..\\b", "png"}, {"x", "../../y"}, {"x", "/png"}, {"%2F", "png"}, {"/", "png"},
    };
    QStringList seen;
    for (const Case& c : cases) {
        const QString path = base64_image_to_temp_file(c.name, "AAAA", c.extension, temp);
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        // The parent must be the folder itself, so a subfolder made from a slash in the name would
        // fail here too.
        EXPECT_EQ(info.absolutePath(), QFileInfo(temp).absoluteFilePath()) << path.toStdString();
        // Escaping merges no two of these names (e.g. "/" and "%2F").
        EXPECT_FALSE(seen.contains(path)) << "two names share " << path.toStdString();
        seen << path;
    }
    EXPECT_EQ(outside(), QStringList());
    // One file per case: none was merged with another, and no extra file was left behind.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden).size(), int(cases.size()));
}

TEST(FileConversions, BytesAndDataUrl) {
    QTemporaryDir dir;
    const QString png = dir.filePath("p.png");
    const QString unknown = dir.filePath("p.zzqq");
    // Both files get the same bytes, so the different types in the data URLs can only follow from
    // the extension. An unknown extension falls back to application/octet-stream.
    for (const QString& p : {png, unknown}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end.
        f.write("\x89PNG\0\xff", 6);
    }
    EXPECT_EQ(get_file_by_path(png), QByteArray("\x89PNG\0\xff", 6));
    EXPECT_EQ(file_to_base64(png), QString("data:image/png;base64,iVBORwD/"));
    EXPECT_EQ(file_to_base64(unknown), QString("data:application/octet-stream;base64,iVBORwD/"));
    // An empty path means that there is no file and gives an empty optional, while a path to a
    // missing file is an error and throws.
    EXPECT_EQ(get_file_by_path(""), std::nullopt);
    EXPECT_EQ(file_to_base64(""), std::nullopt);
    EXPECT_THROW(get_file_by_path(dir.filePath("missing")), std::filesystem::filesystem_error);
}

TEST(FileConversions, ZlibRoundTripAndErrors) {
    // Letters outside ASCII test the conversion through UTF-8, and the repetition makes sure that
    // packing really shrinks the text.
    const QString text = QString::fromUtf8("iVBORw0KGgo= zażółć ").repeated(50);
    const QByteArray packed = compress_base64(text);
    EXPECT_EQ(static_cast<unsigned char>(packed.at(0)), 0x78);  // zlib header, default level
    EXPECT_LT(packed.size(), text.toUtf8().size());
    EXPECT_EQ(decompress_base64(packed), text);
    // Empty input stays empty in both directions, without even a zlib header, so empty data is not
    // an error when unpacking.
    EXPECT_EQ(compress_base64(""), QByteArray());
    EXPECT_EQ(decompress_base64(QByteArray()), QString());
    EXPECT_THROW(decompress_base64("not zlib at all"), DecodingError);
    // Half a stream starts correctly and only lacks its end, so unpacking must insist on reaching
    // the end of the stream.
    EXPECT_THROW(decompress_base64(packed.left(packed.size() / 2)), DecodingError);
    // Bytes 0 and 1 are the zlib header, so this damages the first byte of the packed data while
    // the header stays valid.
    EXPECT_THROW(decompress_base64(compress_base64("x").replace(2, 1, "\x01")), DecodingError);
    // A valid stream whose bytes are not UTF-8.
    const Bytef raw[] = {0xff, 0xfe, 'a'};
    Bytef out[64];
    // Goes in as the size of the buffer and comes back as the number of bytes written, which is
    // the length used below.
    uLongf out_size = sizeof out;
    ASSERT_EQ(compress(out, &out_size, raw, sizeof raw), Z_OK);
    EXPECT_THROW(decompress_base64(QByteArray(reinterpret_cast<const char*>(out), qsizetype(out_size))),
                 DecodingError);
}

// ---- setting a file aside ------------------------------------------------------------------------

namespace {

// A short write also counts as failure, so no test goes on with half a file.
bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each case: the files in the folder before (name -> bytes), and the name the file is set aside as.
struct AsideCase {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> present;  // besides "data.db" itself
    QString expected;
};
// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const AsideCase& c, std::ostream* os) { *os << c.name; }

class SetFileAside : public ::testing::TestWithParam<AsideCase> {};

// A fixed time makes the stamp in the new names predictable: 20261226-235207.
const QDateTime kWhen(QDate(2026, 12, 26), QTime(23, 52, 7));
// Each suffix is added to the full file name, so "data.db" has the companions "data.db-journal"
// and "data.db-wal". The order counts in the last test of the file.
const QStringList kSuffixes = {"-journal", "-wal"};

// set_file_aside moves the file and its companions; copy_file_aside copies them under the same
// names and leaves them in place.
TEST_P(SetFileAside, RenamesOrCopiesBesideItselfWithItsCompanionsAndOverwritesNothing) {
    const AsideCase& c = GetParam();
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy_file_aside" : "set_file_aside");
        // A new folder for each pass, since the names made by the first would change the names
        // chosen in the second.
        QTemporaryDir dir;
        const QString file = dir.filePath("data.db");
        const QByteArray bytes("damaged\0bytes\xff", 14);
        ASSERT_TRUE(write_bytes(file, bytes));
        // Rights for the owner only, so the check below shows that the file set aside is not
        // opened to others.
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        for (const auto& [name, content] : c.present) ASSERT_TRUE(write_bytes(dir.filePath(name), content));

        const QString aside =
            copy ? copy_file_aside(file, "damaged", kWhen, kSuffixes) : set_file_aside(file, "damaged", kWhen, kSuffixes);

        EXPECT_EQ(aside, dir.filePath(c.expected));
        EXPECT_EQ(read(aside), bytes);
        // Qt reports the rights of the current user as well as those of the owner; the test owns
        // the file, so both pairs appear.
        EXPECT_EQ(QFileInfo(aside).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Only copying leaves the original in place.
        EXPECT_EQ(QFileInfo::exists(file), copy);
        if (copy) {
            EXPECT_EQ(read(file), bytes);
        }
        for (const auto& [name, content] : c.present) {
            // The dash tells the two kinds apart: "data.db-wal" is a companion, while
            // "data.db.damaged-..." is an earlier file set aside.
            if (name.startsWith("data.db-")) {  // a companion goes along, under the new name
                // "data.db-wal" without its first seven characters leaves "-wal", which is then
                // expected behind the new name.
                const QString suffix = name.mid(QString("data.db").size());
                EXPECT_EQ(QFileInfo::exists(dir.filePath(name)), copy) << name.toStdString();
                EXPECT_EQ(read(aside + suffix), content) << name.toStdString();
            } else {  // anything else stays as it was
                EXPECT_EQ(read(dir.filePath(name)), content) << name.toStdString();
            }
        }
    }
}

// A taken name is followed by "-2", then "-3". In companion_name_taken the main name is free, but
// its "-wal" name is not, so the whole set moves on to "-2"; this holds even though there is no
// "data.db-wal" to move.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetFileAside,
    ::testing::Values(
        AsideCase{"free_name", {}, "data.db.damaged-20261226-235207"},
        AsideCase{"name_taken", {{"data.db.damaged-20261226-235207", "earlier"}}, "data.db.damaged-20261226-235207-2"},
        AsideCase{"names_taken",
                  {{"data.db.damaged-20261226-235207", "earlier"}, {"data.db.damaged-20261226-235207-2", "earlier 2"}},
                  "data.db.damaged-20261226-235207-3"},
        AsideCase{"companion_name_taken", {{"data.db.damaged-20261226-235207-wal", "earlier wal"}},
                  "data.db.damaged-20261226-235207-2"},
        AsideCase{"companions_go_along", {{"data.db-journal", "journal"}, {"data.db-wal", "wal"}},
                  "data.db.damaged-20261226-235207"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetFileAsideFailure, NoFileThrows) {
    QTemporaryDir dir;
    EXPECT_THROW(set_file_aside(dir.filePath("none.db"), "damaged", kWhen, kSuffixes), SetAsideError);
    // The folder stays empty, so no name was reserved before the missing file was noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(SetFileAsideFailure, AFolderThatCannotBeWrittenThrowsAndChangesNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("data.db");
    ASSERT_TRUE(write_bytes(file, "bytes"));
    const test::ReadOnlyFolder read_only(dir.path());
    // Some accounts, such as root, can write in spite of the folder's rights; the test would then
    // prove nothing, so it stops here.
    ASSERT_TRUE(read_only.refuses_writes());
    EXPECT_THROW(set_file_aside(file, "damaged", kWhen, kSuffixes), SetAsideError);
    EXPECT_THROW(copy_file_aside(file, "damaged", kWhen, kSuffixes), SetAsideError);
    EXPECT_EQ(read(file), "bytes");
    // The listing shows that no attempt left a partial copy under a new name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"data.db"});
}

// A companion that cannot be copied takes back the copies made before it.
TEST(SetFileAsideFailure, ACompanionThatCannotBeCopiedLeavesNoCopy) {
    QTemporaryDir dir;
    const QString file = dir.filePath("data.db");
    ASSERT_TRUE(write_bytes(file, "bytes"));
    ASSERT_TRUE(write_bytes(file + "-journal", "journal"));
    // A folder stands where the "-wal" file would be, so its name exists but copying it as a file
    // fails. The "-journal" suffix comes first in the list, so work is already done by then and
    // has to be undone.
    ASSERT_TRUE(QDir().mkpath(file + "-wal"));  // no file to copy
    EXPECT_THROW(copy_file_aside(file, "damaged", kWhen, kSuffixes), SetAsideError);
    // Only the three original entries remain: the copy of the main file is gone as well, not just
    // those of its companions.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{"data.db", "data.db-journal", "data.db-wal"}));
}

}  // namespace
