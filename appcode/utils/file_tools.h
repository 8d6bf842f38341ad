#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rvx {

// Refusal of read_float32_wav; what() is the message shown for the file.
class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that ends inside a field the reader must unpack (a chunk header, the format fields, a
// sample). Its own kind, not a WavError.
class WavUnpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that is not valid Base64, zlib or UTF-8.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a RIFF/WAVE file of 32-bit IEEE float samples whole and returns the samples of its data
// chunk; of a file with several channels, the first channel. A file that cannot be opened or read
// throws std::filesystem::filesystem_error.
std::vector<float> read_float32_wav(const std::string& file_name);

// The per-run temporary folder ("rytmovex_..." in the system temporary folder, owner only).
// Throws std::runtime_error when no folder can be made.
QString prepare_temp_dir();
// Removes the running application's temporary folder (MainApp::temp_dir).
void clean_temp_dir();
// Removes folder with all its contents; nothing for an empty path or one where nothing exists.
// Throws std::filesystem::filesystem_error when removing fails.
void clean_temp_dir(const QString& folder);

// A file that cannot be set aside: what() names the files, reason() is the system's reason alone.
class SetAsideError : public std::runtime_error {
public:
    SetAsideError(const std::string& what, const QString& reason) : std::runtime_error(what), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Renames the file at path to a free name beside it, "<file name>.<label>-<yyyyMMdd-HHmmss>" of
// when (then "-2", "-3" ... while that name, or one of its companions' names, is taken), together
// with those of its companion files (path + a suffix) that exist, each to the new name + its
// suffix. Nothing is overwritten or removed. Returns the new path; throws SetAsideError, with
// every name as it was, when a file cannot be renamed.
QString set_file_aside(const QString& path, const QString& label, const QDateTime& when,
                       const QStringList& companion_suffixes = {});
// The same names, but the file and its companions are copied there as they are (bytes and
// permissions) and stay in place; a copy that fails removes the copies made before it.
QString copy_file_aside(const QString& path, const QString& label, const QDateTime& when,
                        const QStringList& companion_suffixes = {});

// The path of the image file for name and extension directly inside temp_dir, written from the
// Base64 text unless it exists already (under a temporary name, renamed once complete). Separators and dot-only names are escaped, so no name
// leads outside temp_dir. Throws DecodingError (before creating anything) for bad Base64 and
// std::runtime_error when the file cannot be written.
QString base64_image_to_temp_file(const QString& name, const QString& base64_image, const QString& extension,
                                  const QString& temp_dir);

// The whole file; nullopt for an empty path. Throws std::filesystem::filesystem_error when the
// file cannot be read.
std::optional<QByteArray> get_file_by_path(const QString& path);
// "data:<media type>;base64,<Base64 of the file>"; nullopt for an empty path.
std::optional<QString> file_to_base64(const QString& path);
// zlib stream (RFC 1950, default level) of the text's UTF-8; empty for an empty text.
QByteArray compress_base64(const QString& b64_string);
// The inverse; throws DecodingError for a broken stream or bytes that are not UTF-8.
QString decompress_base64(const QByteArray& b64_string);

}  // namespace rvx
