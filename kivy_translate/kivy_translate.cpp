/*
 * Reads an INI configuration, walks the project for sources and drives the gettext programs as
 * child processes. CatalogueTool::main checks the arguments, then parse_config must fill the
 * settings before get_messages or compile_po uses them. Faults that make further work pointless
 * travel as ToolError up to main and end the command, whereas a child program that fails only sets
 * program_failed and the work goes on; both give exit status 1. The children run in cwd, so source
 * paths relative to it can be handed to them as they are.
 */
#include "kivy_translate/kivy_translate.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStringDecoder>
#include <cstdio>

namespace rvx::kivy_translate {

// ---- INI ---------------------------------------------------------------------------------------

namespace {

// A tab counts as one, like any other white space; parse only compares these counts to tell a
// continuation from a new key.
int indent_of(const QString& line) {
    int i = 0;
    while (i < line.size() && line[i].isSpace()) ++i;
    return i;
}

QString quoted(const QString& s) { return QStringLiteral("'") + s + QStringLiteral("'"); }

}  // namespace

// Goes line by line, remembering the section, the open key and its value lines. A key stays open
// until the next key, the next header or the end of the text, because only then is its last
// continuation line known. Empty input gives a file without sections, not an error.
IniFile IniFile::parse(const QByteArray& bytes, const QString& source_name) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw IniError(("'utf-8' codec can't decode " + source_name).toStdString());

    IniFile ini;
    // Points into ini; std::map does not move its elements, so the pointer survives the adding of
    // further sections.
    Section* section = nullptr;
    QString section_name;
    QString key;                      // the key that continuation lines extend
    std::optional<QStringList> value;  // its lines so far
    int key_indent = 0;
    // Stores the open key's lines. Blank lines at the end are dropped and inner ones kept: "a",
    // "", "b", "" becomes "a\n\nb". A key without a delimiter has no list here and keeps its
    // nullopt.
    auto finish_key = [&]() {
        if (section && !key.isEmpty() && value) {
            while (!value->isEmpty() && value->last().isEmpty()) value->removeLast();
            (*section)[key] = value->join('\n');
        }
        key.clear();
        value.reset();
    };
    auto where = [&](int lineno) {
        return QStringLiteral("While reading from ") + quoted(source_name) + QStringLiteral(" [line %1]").arg(lineno);
    };

    const QStringList lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith('\r')) line.chop(1);
        const QString stripped = line.trimmed();
        const int lineno = n + 1;
        // Skipped before the indentation is looked at, so a comment inside a multi-line value
        // neither joins that value nor ends it.
        if (stripped.startsWith('#') || stripped.startsWith(';')) continue;
        if (stripped.isEmpty()) {
            if (value) value->append(QString());
            continue;
        }
        const int indent = indent_of(line);
        // Must precede the header and key tests: a line indented deeper than the open key belongs
        // to its value even if it looks like "[x]" or "a = b". With the key at indent 2, a line at
        // 4 continues it and a line at 2 starts a new key.
        if (section && !key.isEmpty() && indent > key_indent) {
            if (!value) throw IniError((where(lineno) + ": continuation of key " + quoted(key) + " without a value").toStdString());
            value->append(stripped);
            continue;
        }
        finish_key();
        // The last "]" ends the name, so "[a]b]" names the section "a]b", and text behind it is
        // ignored. "[]" has its bracket at index 1, fails the test and is read as a key.
        if (stripped.startsWith('[') && stripped.lastIndexOf(']') > 1) {
            section_name = stripped.mid(1, stripped.lastIndexOf(']') - 1);
            // DEFAULT may appear more than once and is kept apart from sections_, so it cannot be
            // looked up as a section by name.
            if (section_name == QLatin1String("DEFAULT")) {
                section = &ini.defaults_;
            } else {
                if (ini.sections_.count(section_name)) {
                    throw IniError((where(lineno) + ": section " + quoted(section_name) + " already exists").toStdString());
                }
                section = &ini.sections_[section_name];
            }
            continue;
        }
        if (!section) {
            throw IniError(("File contains no section headers.\nfile: " + quoted(source_name) +
                            QStringLiteral(", line: %1\n").arg(lineno) + quoted(line))
                               .toStdString());
        }
        const int eq = stripped.indexOf('=');
        const int colon = stripped.indexOf(':');
        // The earlier delimiter wins, so "url: a=b" splits at the colon into "url" and "a=b". An
        // index of -1 means absent, which is why the minimum is taken only when both were found.
        const int delim = eq < 0 ? colon : (colon < 0 ? eq : std::min(eq, colon));
        const QString name = (delim < 0 ? stripped : stripped.left(delim)).trimmed().toLower();
        if (name.isEmpty()) {
            throw IniError(("Source contains parsing errors: " + quoted(source_name) +
                            QStringLiteral("\n\t[line %1]: ").arg(lineno) + quoted(line))
                               .toStdString());
        }
        // The name is already in lower case, so "Name" and "name" clash. A key of the same name in
        // DEFAULT does not; the section's own value overrides it.
        if (section->count(name)) {
            throw IniError((where(lineno) + ": option " + quoted(name) + " in section " + quoted(section_name) +
                            " already exists")
                               .toStdString());
        }
        key = name;
        key_indent = indent;
        if (delim < 0) {
            (*section)[name] = std::nullopt;
        } else {
            // The empty text only reserves the entry; finish_key replaces it with the joined
            // lines.
            value = QStringList{stripped.mid(delim + 1).trimmed()};
            (*section)[name] = QString();
        }
    }
    finish_key();
    return ini;
}

// The section's own entry wins over the default even when it has no value: nullopt is then
// returned, and the default is not consulted.
std::optional<QString> IniFile::raw(const QString& section, const QString& key) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) throw ToolError(("No section: " + quoted(section)).toStdString());
    auto k = s->second.find(key);
    if (k != s->second.end()) return k->second;
    auto d = defaults_.find(key);
    if (d != defaults_.end()) return d->second;
    throw ToolError(("No option " + quoted(key) + " in section: " + quoted(section)).toStdString());
}

// Copies value character by character, turning "%%" into "%" and replacing "%(name)s" by the value
// of that key, itself interpolated. The name is looked up like any key, in this section first and
// then in the defaults. A "%" followed by anything else, or by nothing, is an error.
QString IniFile::interpolate(const QString& section, const QString& key, const QString& value, int depth) const {
    // Ends reference cycles: a key that refers to itself would otherwise recurse without end.
    // Depths 0 to 10 are allowed.
    if (depth > 10) throw ToolError(("Interpolation too deep in " + quoted(section) + " " + quoted(key)).toStdString());
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next == '(' && value.indexOf(QLatin1String(")s"), i) > 0) {
            // In "a%(b)s" the "%" is at 1 and ")s" at 4, so the name is the one character from 3.
            // Setting i to 5, the "s", lets the loop go on behind the reference.
            const int end = value.indexOf(QLatin1String(")s"), i);
            const QString ref = value.mid(i + 2, end - i - 2).toLower();
            const auto referenced = raw(section, ref);
            // A referenced key without a value contributes nothing to the text.
            out += interpolate(section, ref, referenced.value_or(QString()), depth + 1);
            i = end + 1;
        } else {
            throw ToolError(("Bad '%' in [" + section + "] " + key + ": '%' must be followed by '%' or '('").toStdString());
        }
    }
    return out;
}

std::optional<QString> IniFile::get(const QString& section, const QString& key) const {
    const auto v = raw(section, key);
    if (!v) return std::nullopt;
    return interpolate(section, key, *v, 0);
}

// ---- the tool ----------------------------------------------------------------------------------

const QStringList CatalogueTool::BUILTIN_EXCLUDED = {".git", ".buildozer", "bin", "build"};
const QMap<QString, QString> CatalogueTool::exts = {{"cpp", "C++"}, {"h", "C++"}};

// pot_path is built from cwd, so cwd must stay declared before it in the class. The absolute path
// keeps the tool's files in place if the process changes its folder later.
CatalogueTool::CatalogueTool(const QString& cwd_)
    : cwd(QDir(cwd_).absolutePath()), pot_path(cwd + QStringLiteral("/locale/kivyapp.pot")) {
    settings.excluded_folders = BUILTIN_EXCLUDED;
}

namespace {

// Written as bytes, not as a format string, since the text may contain "%". The flush keeps it in
// order with what child programs write to the same stream.
void write_out(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Reads the value as a JSON array of strings, keeping the first of equal entries and their order:
// ["pl","de","pl"] gives pl, de. An empty value is not valid JSON and throws, while "[]" gives an
// empty list.
QStringList json_list(const IniFile& ini, const QString& section, const QString& key) {
    const auto text = ini.get(section, key);
    if (!text) throw ToolError(("[" + section + "] " + key + " needs a value (a JSON array)").toStdString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        const QString why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an array");
        throw ToolError(("Invalid JSON in [" + section + "] " + key + ": " + why).toStdString());
    }
    QStringList out;
    for (const auto& v : doc.array()) {
        if (!v.isString()) throw ToolError(("[" + section + "] " + key + ": every entry must be a text").toStdString());
        if (!out.contains(v.toString())) out.append(v.toString());
    }
    return out;
}

}  // namespace

void CatalogueTool::print_colored(const QString& text, const QString& color) const {
    // An empty or unknown colour name falls back to the reset sequence, which prints plain text.
    static const QMap<QString, QString> colors = {{"error", "\x1b[31m"}, {"warn", "\x1b[33m"}, {"ok", "\x1b[32m"}};
    write_out(stdout, colors.value(color, QStringLiteral("\x1b[0m")) + text + QStringLiteral("\x1b[0m\n"));
}

void CatalogueTool::print_verbose(const QString& text, const QString& color) const {
    if (verbose) print_colored(text, color);
}

// Every key read here must exist, in its section or in DEFAULT, since get throws for a missing
// one; the initial values in Settings do not stand in for it. A missing file is read as empty text
// and so ends at the check for the settings section.
void CatalogueTool::parse_config() {
    const QString path = cwd + QStringLiteral("/.kivy_translate.cfg");
    QByteArray bytes;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw ToolError(("Cannot read " + path + ": " + file.errorString()).toStdString());
        }
        bytes = file.readAll();
    }
    IniFile ini;
    try {
        ini = IniFile::parse(bytes, path);
    } catch (const IniError& e) {
        print_colored(QString::fromStdString(e.what()), QStringLiteral("error"));
        // main catches ToolError but not IniError, so the parse error is printed here and passed
        // on as the type that main handles.
        throw ToolError(("Cannot read the configuration " + path).toStdString());
    }
    if (!ini.has_section(QStringLiteral("settings"))) {
        throw ToolError(("No section: 'settings' (" + path + ")").toStdString());
    }
    settings.translator_name = ini.get("settings", "translator_name");
    settings.translator_email = ini.get("settings", "translator_email");
    QStringList languages = json_list(ini, "settings", "supported_languages");
    languages.sort();
    settings.suppoted_languages = languages;
    settings.main_file = ini.get("files", "main_file");
    const auto filters = ini.get("files", "filter_extensions");
    if (!filters) throw ToolError("[files] filter_extensions needs a value");
    // Takes either a JSON array or one bare ending: [".cpp", ".h"] gives two, and .cpp alone gives
    // one.
    settings.filter_extensions = filters->trimmed().startsWith('[') ? json_list(ini, "files", "filter_extensions")
                                                                   : QStringList{filters->trimmed()};
    QStringList excluded = json_list(ini, "files", "excluded_folders");
    // The built-in folders stay excluded whatever the configuration lists.
    for (const QString& name : BUILTIN_EXCLUDED) {
        if (!excluded.contains(name)) excluded.append(name);
    }
    settings.excluded_folders = excluded;
}

// Waits without a time limit and shares the terminal with the child. A failure sets program_failed
// for good, so a later success cannot hide it from main's exit status. The command must hold at
// least the program name.
bool CatalogueTool::subprocess_wrapper(const QStringList& command) {
    std::fflush(stdout);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setWorkingDirectory(cwd);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(-1)) {
        throw ToolError(("Cannot run " + command.first() + ": " + process.errorString()).toStdString());
    }
    process.waitForFinished(-1);
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    // A crashed program has no meaningful exit code, so -1 marks it as failed.
    const int status = crashed ? -1 : process.exitCode();
    if (status == 0) return true;
    program_failed = true;
    print_verbose(QString::number(status));
    print_colored(command.first() + (crashed ? QStringLiteral(" crashed") : QStringLiteral(" failed with status %1").arg(status)),
                  QStringLiteral("error"));
    return false;
}

QString CatalogueTool::po_path(const QString& code) const {
    return cwd + QStringLiteral("/locale/") + code + QStringLiteral("/LC_MESSAGES/kivyapp.po");
}

QString CatalogueTool::mo_path(const QString& code) const {
    return cwd + QStringLiteral("/locale/") + code + QStringLiteral("/LC_MESSAGES/kivyapp.mo");
}

// Existing folders are accepted, and an existing template is kept. An absent one is created empty
// because xgettext joins into it (-j) and needs a file to read.
void CatalogueTool::create_folders() {
    for (const QString& code : settings.suppoted_languages) {
        const QString folder = cwd + QStringLiteral("/locale/") + code + QStringLiteral("/LC_MESSAGES");
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            throw ToolError(("Cannot create folder " + folder).toStdString());
        }
    }
    if (!QFileInfo(pot_path).isFile()) {
        print_colored(QStringLiteral("creating POT file"));
        QFile pot(pot_path);
        if (!pot.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw ToolError(("Cannot create " + pot_path + ": " + pot.errorString()).toStdString());
        }
        pot.close();
        print_colored(QStringLiteral("ok"), QStringLiteral("ok"));
    }
}

// Lists the matching files of this folder in name order, then descends into its subfolders. The
// paths stay relative to cwd.
void CatalogueTool::walk(const QString& relative, QStringList& out) const {
    const QDir dir(cwd + '/' + relative);
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QStringList folders;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Linked folders are not followed, so a link back to a parent cannot make the
            // recursion endless.
            if (!entry.isSymLink()) folders.append(entry.fileName());
            continue;
        }
        for (const QString& ending : settings.filter_extensions) {
            if (entry.fileName().endsWith(ending)) {
                out.append(relative + '/' + entry.fileName());
                // A name that matches several endings is listed once.
                break;
            }
        }
    }
    for (const QString& folder : folders) walk(relative + '/' + folder, out);
}

QStringList CatalogueTool::get_all_files() const {
    QStringList files;
    const auto entries = QDir(cwd).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Exclusion is tested here alone: a folder called "build" deeper in the tree is still
        // walked. Files directly in cwd are passed over.
        if (settings.excluded_folders.contains(entry.fileName()) || !entry.isDir()) continue;
        walk(entry.fileName(), files);
    }
    return files;
}

void CatalogueTool::copy_file_if_doesnt_exist(const QString& filepath) {
    // exists() follows links and is false for a dangling one, so the link test is needed to leave
    // that alone too.
    if (QFileInfo::exists(filepath) || QFileInfo(filepath).isSymLink()) return;
    print_colored(QStringLiteral("creating file ") + filepath);
    if (!QFile::copy(pot_path, filepath)) throw ToolError(("Cannot create " + filepath).toStdString());
    // QFile::copy keeps the template's permissions; the catalogue is the translators' to edit.
    QFile(filepath).setPermissions(QFile(filepath).permissions() | QFileDevice::WriteOwner);
    print_colored(QStringLiteral("file ") + filepath + QStringLiteral(" created"), QStringLiteral("ok"));
}

// Gathers the ids of all sources in the template first and only then merges it into each language,
// so every catalogue sees the complete set. A failing program does not stop the loops.
void CatalogueTool::collect_po() {
    QStringList files = get_all_files();
    // The main source file lies in the project folder, where the walk never looks.
    if (settings.main_file && QFileInfo(cwd + '/' + *settings.main_file).isFile()) files.prepend(*settings.main_file);
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const int dot = name.lastIndexOf('.');
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        // Passing filter_extensions is not enough; xgettext also needs a language name. A
        // configured ".py" would get a file this far and then skip it.
        if (!exts.contains(extension)) {
            print_verbose(QStringLiteral("extension ") + extension + QStringLiteral(" not supported, skipping"),
                          QStringLiteral("warn"));
            continue;
        }
        print_verbose(path);
        // -j adds to the template instead of replacing it, which lets one run per file build up a
        // common list.
        subprocess_wrapper({"xgettext", "-L" + exts.value(extension), "-j", "--from-code=UTF-8", "--keyword=_",
                            "--keyword=N_", "--output=" + pot_path, path});
        // xgettext leaves the placeholder CHARSET in a new header. It is replaced after each file
        // so that the next join and the merges read a template that states its encoding.
        subprocess_wrapper({"sed", "-i", "-e", "s/charset=CHARSET/charset=UTF-8/g", pot_path});
    }
    for (const QString& code : settings.suppoted_languages) {
        const QString po = po_path(code);
        copy_file_if_doesnt_exist(po);
        // Updates the catalogue in place. Without fuzzy matching a new id starts untranslated
        // instead of taking the text of a similar one.
        subprocess_wrapper({"msgmerge", "--update", "--no-fuzzy-matching", "--backup=off", po, pot_path});
    }
}

// The template exists only during the run: it is removed on success and on an exception alike, so
// the next run starts from the sources and not from old ids.
void CatalogueTool::get_messages() {
    create_folders();
    try {
        collect_po();
    } catch (...) {
        QFile::remove(pot_path);
        throw;
    }
    QFile::remove(pot_path);
}

void CatalogueTool::compile_po() {
    for (const QString& code : settings.suppoted_languages) {
        print_colored(QStringLiteral("processing language: ") + code, QStringLiteral("warn"));
        if (subprocess_wrapper({"msgfmt", "-c", "-o", mo_path(code), po_path(code)})) {
            print_colored(QStringLiteral("processed"), QStringLiteral("ok"));
        } else {
            print_colored(QStringLiteral("not processed: ") + po_path(code), QStringLiteral("error"));
        }
    }
}

// Returns 2 for wrong arguments, 1 for a failed run and 0 otherwise. The first fault found is the
// one reported, and help is answered before --mode is required.
int CatalogueTool::main(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Extracts, merges and compiles the kivyapp message catalogues."));
    const QCommandLineOption help_option({"h", "help"}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption mode_option(QStringLiteral("mode"), QStringLiteral("Mode of operation"),
                                         QStringLiteral("get|make"));
    const QCommandLineOption verbose_option(
        QStringLiteral("verbose"),
        QStringLiteral("Print every extracted file, every skipped file and the status of every failing program"));
    parser.addOption(help_option);
    parser.addOption(mode_option);
    parser.addOption(verbose_option);

    QString fault;
    // parse() reports errors to the caller, whereas process() would end the program itself; it
    // expects the program name as first entry.
    if (!parser.parse(QStringList{QStringLiteral("kivy_translate")} + arguments)) {
        fault = parser.errorText();
    } else if (parser.isSet(help_option)) {
        write_out(stdout, parser.helpText());
        return 0;
    } else if (!parser.positionalArguments().isEmpty()) {
        fault = QStringLiteral("unrecognized arguments: ") + parser.positionalArguments().join(' ');
    } else if (!parser.isSet(mode_option)) {
        fault = QStringLiteral("the following arguments are required: --mode");
    } else if (const QString mode = parser.value(mode_option); mode != "get" && mode != "make") {
        fault = QStringLiteral("argument --mode: invalid choice: '") + mode + QStringLiteral("' (choose from 'get', 'make')");
    }
    if (!fault.isEmpty()) {
        write_out(stderr, QStringLiteral("usage: kivy_translate [-h] --mode {get,make} [--verbose]\n"
                                         "kivy_translate: error: ") + fault + '\n');
        return 2;
    }
    verbose = parser.isSet(verbose_option);
    try {
        parse_config();
        if (parser.value(mode_option) == QLatin1String("get")) {
            get_messages();
        } else {
            compile_po();
        }
    } catch (const ToolError& e) {
        write_out(stderr, QStringLiteral("\x1b[31mkivy_translate: error: ") + QString::fromStdString(e.what()) +
                              QStringLiteral("\x1b[0m\n"));
        return 1;
    }
    return program_failed ? 1 : 0;
}

}  // namespace rvx::kivy_translate
