/*
 * Reads float WAV files, sets files aside, keeps the per-run temporary folder with its images, and
 * converts between files, Base64 and zlib data. Whole-file reading goes through read_all_bytes(),
 * whose bytes the WAV reader walks with a ByteCursor and get_file_by_path() hands on to
 * file_to_base64(). Failures come out as exceptions, while an empty path to read or an empty text
 * to convert with zlib gives an empty result.
 */
#include "appcode/utils/file_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <system_error>
#include <zlib.h>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {
namespace fs = std::filesystem;

namespace {

// fread() returns 0 both at the end and on an error; ferror() tells them apart, so a failed read
// does not pass for a shorter file. The unique_ptr closes the FILE on the throwing paths too.
std::vector<unsigned char> read_all_bytes(const std::string& path) {
    auto fail = [&](const char* what) {
        throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) fail("cannot open file");
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    if (std::ferror(file.get())) fail("cannot read file");
    return bytes;
}

// Bounds-checked little-endian view of the file: never reads past its end.
class ByteCursor {
public:
    // Keeps a reference, so the vector must outlive the cursor. pos_ never goes beyond
    // bytes_.size(), which keeps the subtraction in remaining() from wrapping.
    explicit ByteCursor(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    // Up to n bytes, fewer at the end of the file.
    std::string take(std::size_t n) {
        const std::size_t k = std::min(n, remaining());
        std::string out(reinterpret_cast<const char*>(bytes_.data()) + pos_, k);
        pos_ += k;
        return out;
    }
    // The minimum is taken in 64 bits before narrowing, so a chunk size beyond the rest of the
    // file just lands at the end.
    void skip(std::uint64_t n) { pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining())); }
    void skip_to_end() { pos_ = bytes_.size(); }
    std::uint32_t u32() {
        require(4);
        const auto v = qFromLittleEndian<quint32>(bytes_.data() + pos_);
        pos_ += 4;
        return v;
    }
    // Does no bounds check and leaves pos_ alone; the caller must first require() offset + 2
    // bytes.
    std::uint16_t u16_at(std::size_t offset) const { return qFromLittleEndian<quint16>(bytes_.data() + pos_ + offset); }
    void require(std::size_t n) const {
        if (remaining() < n) throw WavUnpackError("unpack requires a buffer of " + std::to_string(n) + " bytes");
    }

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t pos_ = 0;
};

// Escapes what could lead a file name out of its folder. '%' is escaped too, so no two names
// (of one extension) end up as one file.
QString safe_file_name(const QString& name, const QString& extension) {
    // A name "a/b" with extension "png" becomes "a%2Fb.png", while a literal "a%2Fb" becomes
    // "a%252Fb.png", so the two stay apart.
    auto escape = [](const QString& part) {
        QString out;
        for (const QChar c : part) {
            if (c == '%') out += "%25";
            else if (c == '/') out += "%2F";
            else if (c == '\\') out += "%5C";
            else if (c == QChar(0)) out += "%00";
            else out += c;
        }
        return out;
    };
    QString file = escape(name) + "." + escape(extension);
    // True only for a result of dots alone: an empty name and extension give ".", which becomes
    // "%2E".
    if (file.count('.') == file.size()) file.replace(".", "%2E");  // "." or ".." would name a folder
    return file;
}

// Standard Base64 with the lenient rules of the service's decoder: characters outside the
// alphabet are passed over, decoding stops at the first complete padding, wrong padding fails.
QByteArray decode_base64(const QString& text) {
    auto in_alphabet = [](char16_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    };
    QByteArray clean;
    clean.reserve(text.size());
    // quad_pos is the number of data characters in the current group of four; pads counts the '='
    // seen since the last data character, and only while quad_pos is at least 2.
    int quad_pos = 0;
    int pads = 0;
    bool done = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '=') {
            // "QQ==" reaches quad_pos 2: the first '=' makes 2 + 1 = 3 and is passed over, the
            // second makes 4, so two '=' are appended and the rest of the text is ignored. An '='
            // at quad_pos 0 or 1 counts for nothing.
            if (quad_pos >= 2 && quad_pos + ++pads >= 4) {
                clean.append(QByteArray(4 - quad_pos, '='));
                done = true;
                break;
            }
            continue;
        }
        if (!in_alphabet(c)) continue;
        pads = 0;
        clean.append(static_cast<char>(c));
        quad_pos = (quad_pos + 1) % 4;
    }
    // Without complete padding the data must end on a full group. One left-over character holds
    // just 6 bits, less than a byte, so it gets its own message; two or three merely lack their
    // '='.
    if (!done && quad_pos == 1)
        throw DecodingError("Invalid base64-encoded string: number of data characters cannot be 1 more than a "
                            "multiple of 4");
    if (!done && quad_pos != 0) throw DecodingError("Incorrect padding");
    return QByteArray::fromBase64(clean);
}

}  // namespace

// Walks the chunks to the end and only then checks that both fmt and data were seen, so they may
// come in either order; of several data chunks the last one counts.
std::vector<float> read_float32_wav(const std::string& file_name) {
    const std::vector<unsigned char> bytes = read_all_bytes(file_name);
    ByteCursor f(bytes);

    if (f.take(4) != "RIFF") throw WavError("To nie jest plik WAV!");
    f.take(4);  // RIFF size: the walk runs to the physical end of the file instead
    if (f.take(4) != "WAVE") throw WavError("Plik nie jest w formacie WAVE!");

    bool fmt_seen = false;
    bool data_seen = false;
    std::uint16_t channels = 1;
    std::string data;

    while (!f.at_end()) {
        f.require(8);
        const std::string id = f.take(4);
        const std::uint32_t size = f.u32();
        if (id == "fmt ") {
            fmt_seen = true;
            // Checks the file's real length, not the claimed chunk size, because u16_at() does no
            // check itself.
            f.require(16);
            const std::uint16_t format = f.u16_at(0);
            channels = f.u16_at(2);
            const std::uint16_t bits_per_sample = f.u16_at(14);
            if (format != 3 || bits_per_sample != 32) throw WavError("File is not float32!");
            f.skip(16);
            if (size < 16) {
                f.skip_to_end();  // the chunk claims less than its own fields: nothing after it is trusted
                continue;
            }
            // A 40-byte fmt chunk has 40 - 16 = 24 more bytes to pass over; the test above keeps
            // this unsigned subtraction from wrapping.
            f.skip(size - 16);
        } else if (id == "data") {
            data_seen = true;
            // A size beyond the end of the file is cut to what is there; the result must still be
            // whole 4-byte samples.
            data = f.take(size);
        } else {
            f.skip(size);
        }
        if (size % 2 == 1) f.skip(1);  // RIFF pads odd-sized chunks to an even length
    }

    if (!fmt_seen || !data_seen) throw WavError("Broken wave file");
    // Zero channels would divide by zero in the reserve() below and keep the sample loop from
    // advancing.
    if (channels == 0) throw WavError("Broken wave file");
    if (data.size() % 4 != 0)
        throw WavUnpackError("unpack requires a buffer of a multiple of 4 bytes, got " + std::to_string(data.size()));

    const std::size_t count = data.size() / 4;
    std::vector<float> samples;
    samples.reserve((count + channels - 1) / channels);
    // Steps one frame at a time and takes its first sample: 7 values in 2 channels give indices 0,
    // 2, 4 and 6, matching the reserved (7 + 2 - 1) / 2 = 4.
    for (std::size_t i = 0; i < count; i += channels) {
        const auto raw = qFromLittleEndian<quint32>(data.data() + 4 * i);
        samples.push_back(std::bit_cast<float>(raw));
    }
    return samples;
}

QString prepare_temp_dir() {
    QTemporaryDir dir(QDir::tempPath() + "/rytmovex_XXXXXX");
    if (!dir.isValid()) throw std::runtime_error("cannot make the temporary folder: " + dir.errorString().toStdString());
    // Without this the folder would be deleted when dir goes out of scope, before the caller could
    // use the path; removal is left to clean_temp_dir().
    dir.setAutoRemove(false);
    // mkdtemp already makes it owner-only; said again so no umask or platform difference matters.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.path();
}

void clean_temp_dir() {
    const MainApp* app = MainApp::get_running_app();
    clean_temp_dir(app ? app->temp_dir : QString());
}

void clean_temp_dir(const QString& folder) {
    debug_print("cleaning cache");
    if (folder.isEmpty()) return;
    const fs::path path(folder.toStdString());
    std::error_code ec;
    // symlink_status() looks at the path itself, so a dangling link still counts as existing;
    // remove_all() then removes the link and not its target.
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    fs::remove_all(path);  // throws filesystem_error; what was removed stays removed
    debug_print("Temporary directory and all its contents removed: " + folder.toStdString());
}

namespace {

enum class Aside { rename, copy };

// set_file_aside and copy_file_aside: the free name, and the file with its companions moved or
// copied there together or not at all.
QString put_file_aside(const QString& path, const QString& label, const QDateTime& when,
                       const QStringList& companion_suffixes, Aside how) {
    if (!QFileInfo(path).isFile())
        throw SetAsideError("no file to set aside: " + path.toStdString(), QStringLiteral("no such file"));
    QStringList companions;
    // exists() follows links and is false for a dangling one, hence the separate isSymLink() test,
    // here and in taken().
    for (const QString& suffix : companion_suffixes)
        if (QFileInfo::exists(path + suffix) || QFileInfo(path + suffix).isSymLink()) companions << suffix;
    // Checks every suffix, not only those of companions present, so an old companion at the new
    // name cannot be mistaken for one of this file.
    auto taken = [&](const QString& name) {
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink()) return true;
        for (const QString& suffix : companion_suffixes)
            if (QFileInfo::exists(name + suffix) || QFileInfo(name + suffix).isSymLink()) return true;
        return false;
    };
    const QString stem = path + "." + label + "-" + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const char* verb = how == Aside::rename ? "cannot rename " : "cannot copy ";
    auto failure = [verb](const QString& from, const QString& to, const QFile& file) {
        return SetAsideError(verb + from.toStdString() + " to " + to.toStdString() + ": " +
                                 file.errorString().toStdString(),
                             file.errorString());
    };
    // Neither QFile::rename nor QFile::copy replaces an existing file: a name taken meanwhile fails
    // and the next is tried.
    auto put = [how](QFile& file, const QString& to) { return how == Aside::rename ? file.rename(to) : file.copy(to); };
    auto undo = [how](const QString& from, const QString& to) {
        if (how == Aside::rename) QFile::rename(to, from);
        else QFile::remove(to);  // a copy just made
    };
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? stem : stem + "-" + QString::number(n);
        if (taken(aside)) continue;
        QFile file(path);
        if (!put(file, aside)) {
            // A name taken since the check above only costs this number; any other failure is
            // thrown, with nothing moved or copied yet.
            if (taken(aside)) continue;
            throw failure(path, aside, file);
        }
        // The main file is at its new place by now; done lists the companions that a later failure
        // must take back along with it.
        QStringList done;
        for (const QString& suffix : companions) {
            QFile companion(path + suffix);
            if (put(companion, aside + suffix)) {
                done << suffix;
                continue;
            }
            const SetAsideError error = failure(path + suffix, aside + suffix, companion);
            // Take back what was done: the file and its companions stay together.
            for (const QString& back : done) undo(path + back, aside + back);
            undo(path, aside);
            throw error;
        }
        return aside;
    }
    throw SetAsideError("no free name beside " + path.toStdString(), QStringLiteral("no free name"));
}

}  // namespace

QString set_file_aside(const QString& path, const QString& label, const QDateTime& when,
                       const QStringList& companion_suffixes) {
    return put_file_aside(path, label, when, companion_suffixes, Aside::rename);
}

QString copy_file_aside(const QString& path, const QString& label, const QDateTime& when,
                        const QStringList& companion_suffixes) {
    return put_file_aside(path, label, when, companion_suffixes, Aside::copy);
}

QString base64_image_to_temp_file(const QString& name, const QString& base64_image, const QString& extension,
                                  const QString& temp_dir) {
    const QString path = temp_dir + "/" + safe_file_name(name, extension);
    // An existing entry, even a link, is reused without decoding base64_image, so a different
    // image needs a different name.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return path;
    const QByteArray image = decode_base64(base64_image);
    // Written under a temporary name and renamed when complete, so a half-written file never
    // stands under the final name to be reused.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(image) != image.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    return path;
}

// A file of zero bytes gives an empty array, not nullopt, which stands for an empty path only.
std::optional<QByteArray> get_file_by_path(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const std::vector<unsigned char> bytes = read_all_bytes(path.toStdString());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<QString> file_to_base64(const QString& path) {
    const std::optional<QByteArray> bytes = get_file_by_path(path);
    if (!bytes) return std::nullopt;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString type = mime.isValid() && !mime.isDefault() ? mime.name() : QStringLiteral("application/octet-stream");
    return "data:" + type + ";base64," + QString::fromLatin1(bytes->toBase64());
}

QByteArray compress_base64(const QString& b64_string) {
    if (b64_string.isEmpty()) return {};
    const QByteArray in = b64_string.toUtf8();
    // compressBound() gives the worst-case size, so one compress2() call is enough. out_size goes
    // in as the capacity and comes back as the length written, to which the buffer is then cut.
    uLongf out_size = compressBound(static_cast<uLong>(in.size()));
    QByteArray out(static_cast<qsizetype>(out_size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &out_size,
                             reinterpret_cast<const Bytef*>(in.constData()), static_cast<uLong>(in.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("zlib compression failed");
    out.resize(static_cast<qsizetype>(out_size));
    return out;
}

QString decompress_base64(const QByteArray& b64_string) {
    if (b64_string.isEmpty()) return {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib initialisation failed");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b64_string.constData()));
    zs.avail_in = static_cast<uInt>(b64_string.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    // Each round offers the whole 16 KiB buffer again and appends the part inflate() filled, so
    // the output grows as needed. The loop ends at Z_STREAM_END or the first error; bytes after
    // the end of the stream are not looked at.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended before the stream did
    }
    const std::string message = zs.msg ? zs.msg : "incomplete or truncated stream";
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) throw DecodingError("Error while decompressing data: " + message);
    // Stateless makes a character cut off at the end an error instead of holding it for a next
    // call. The conversion to QString does the decoding, so hasError() is asked only after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(out);
    if (utf8.hasError()) throw DecodingError("'utf-8' codec can't decode the expanded bytes");
    return text;
}

}  // namespace rvx
