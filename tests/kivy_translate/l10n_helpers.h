/*
 * Builds PO source from id and text pairs, has msgfmt compile it to an MO file, and collects ids
 * from PO files on disk. The text from po_text is encoded by the caller and handed to compile_mo,
 * which goes through write_file and run_program. Going the other way, po_ids gets its input
 * through read_file.
 */
#pragma once
// Helpers shared by the localisation tests: running programs, making catalogues with msgfmt,
// reading message ids back from PO files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace rvx::test {

struct RunResult {
    // Stays -1 when the program could not be started; a crash gives -1 too.
    int status = -1;
    QString out;
    QString err;
};

inline RunResult run_program(const QString& program, const QStringList& args, const QString& cwd,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    if (!p.waitForStarted(30000)) {
        r.err = p.errorString();
        return r;
    }
    // A program that reads its standard input sees the end of it here instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline void write_file(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first, since opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty one.
inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString po_quote(const QString& s) {
    QString q = s;
    // Backslashes go first: done later, the ones added before quotes and for newlines would be
    // doubled as well.
    q.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + q + '"';
}

// A PO text with a header naming charset and the given entries.
inline QString po_text(const std::vector<std::pair<QString, QString>>& entries, const QString& charset = "UTF-8") {
    // The charset is only named here; the caller has to encode the returned text to match.
    QString po = "msgid \"\"\nmsgstr \"\"\n\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=" + charset +
                 "\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\n";
    for (const auto& [id, text] : entries) po += "msgid " + po_quote(id) + "\nmsgstr " + po_quote(text) + "\n\n";
    return po;
}

// Compiles po_source (already encoded) into mo_path with msgfmt; empty on success, else its errors.
inline QString compile_mo(const QByteArray& po_source, const QString& mo_path, const QStringList& extra = {}) {
    const QString po_path = mo_path + ".po";
    write_file(po_path, po_source);
    // msgfmt runs in the folder of mo_path, so a relative path with folders in it would be looked
    // up from there; pass an absolute one.
    const RunResult r = run_program("msgfmt", extra + QStringList{"-o", mo_path, po_path}, QFileInfo(mo_path).absolutePath());
    QFile::remove(po_path);
    return r.status == 0 ? QString() : r.err + r.out;
}

// The message ids of a PO file, header and obsolete entries left out.
inline QStringList po_ids(const QString& path) {
    QStringList ids;
    const QStringList lines = QString::fromUtf8(read_file(path)).split('\n');
    static const QRegularExpression str(R"re(^"(.*)"$)re");
    auto unquote = [](QString s) {
        s.replace("\\\"", "\"").replace("\\n", "\n").replace("\\\\", "\\");
        return s;
    };
    for (int i = 0; i < lines.size(); ++i) {
        // Obsolete entries start with "#~", so they fail this test, as does "msgid_plural", which
        // has no space after "msgid".
        if (!lines[i].startsWith("msgid ")) continue;
        QString id = unquote(str.match(lines[i].mid(6)).captured(1));
        while (i + 1 < lines.size() && lines[i + 1].startsWith('"')) id += unquote(str.match(lines[++i]).captured(1));
        // A long id may start as msgid "" with its text on the quoted lines below, so emptiness is
        // judged after joining them; the header's id is still empty then.
        if (!id.isEmpty()) ids.append(id);
    }
    return ids;
}

}  // namespace rvx::test
