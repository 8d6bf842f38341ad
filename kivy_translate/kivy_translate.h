#pragma once
// Catalogue tool: extracts the message ids of the sources into locale/kivyapp.pot, merges it into
// every language's kivyapp.po (mode "get") and compiles those into kivyapp.mo (mode "make"), with
// the GNU gettext programs and sed. Run in the project folder, configured by .kivy_translate.cfg.

#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace rvx::kivy_translate {

// Stops the command with a failure status and a message.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A configuration text that is not valid INI.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// INI text read as Python's configparser does with keys allowed without a value: exact section
// headers, case-insensitive keys, "=" or ":", "#"/";" comment lines, indented continuation lines,
// no duplicates. A section "DEFAULT" gives defaults to every other section.
class IniFile {
public:
    using Section = std::map<QString, std::optional<QString>>;
    static IniFile parse(const QByteArray& bytes, const QString& source_name);
    bool has_section(const QString& section) const { return sections_.count(section) != 0; }
    // The value of key (after "%%" and "%(name)s" interpolation); nullopt for a key without a value.
    // Throws ToolError for a missing section or key and bad interpolation.
    std::optional<QString> get(const QString& section, const QString& key) const;

private:
    std::optional<QString> raw(const QString& section, const QString& key) const;
    QString interpolate(const QString& section, const QString& key, const QString& value, int depth) const;
    std::map<QString, Section> sections_;
    Section defaults_;
};

struct Settings {
    std::optional<QString> translator_name = QStringLiteral("Not provided");
    std::optional<QString> translator_email = QStringLiteral("Not provided");
    QStringList suppoted_languages;  // each code once
    std::optional<QString> main_file = QStringLiteral("main.cpp");
    QStringList filter_extensions = {QStringLiteral(".cpp"), QStringLiteral(".h")};
    QStringList excluded_folders;
};

class CatalogueTool {
public:
    // Top-level folders never scanned; "build" holds the compiled sources.
    static const QStringList BUILTIN_EXCLUDED;
    // File extension -> xgettext language name.
    static const QMap<QString, QString> exts;

    explicit CatalogueTool(const QString& cwd);

    // The command: parses arguments (without the program name), runs the mode; the exit status.
    int main(const QStringList& arguments);

    void parse_config();
    void get_messages();
    void compile_po();
    void create_folders();
    void collect_po();
    QStringList get_all_files() const;
    void copy_file_if_doesnt_exist(const QString& filepath);

    // Runs program with its arguments (no shell); true when it ended with status 0. Throws
    // ToolError when the program cannot be started.
    bool subprocess_wrapper(const QStringList& command);
    void print_colored(const QString& text, const QString& color = QString()) const;
    void print_verbose(const QString& text, const QString& color = QString()) const;

    QString cwd;
    QString pot_path;
    bool verbose = false;
    Settings settings;
    bool program_failed = false;  // an external program ended with a non-zero status

private:
    void walk(const QString& relative, QStringList& out) const;
    QString po_path(const QString& code) const;
    QString mo_path(const QString& code) const;
};

}  // namespace rvx::kivy_translate
