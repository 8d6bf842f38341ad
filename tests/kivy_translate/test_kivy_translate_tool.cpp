// The catalogue tool end to end, in a temporary project folder, with the real gettext programs.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>
#include <optional>

#include "kivy_translate/kivy_translate.h"
#include "kivy_translate/kvtranslate.h"
#include "kivy_translate/l10n_helpers.h"
#include "support/test_support.h"

using namespace rvx;
using rvx::kivy_translate::IniError;
using rvx::kivy_translate::IniFile;
using rvx::kivy_translate::ToolError;
using rvx::test::read_file;
using rvx::test::RunResult;
using rvx::test::write_file;

namespace {

// The broken-configuration cases below edit this text by exact substring replacement. A
// replacement that finds no match leaves the text as it is, so rewording a line here means
// changing the matching case too, or that case runs with a valid configuration. translator_email
// has no value and pl is listed twice, so the ordinary runs also cover a bare key and a repeated
// language.
const char* const kConfig = R"([settings]
translator_name = Tester
translator_email
supported_languages = ["pl", "pl"]

[files]
main_file = main.cpp
filter_extensions = [".cpp", ".h"]
excluded_folders = ["skipme"]
)";

// These build whole output lines, with the leading escape code and the final reset and newline. A
// match therefore covers a complete message: plain("main.cpp") is not found inside a longer path,
// because the escape code must stand directly before the name.
QString yellow(const QString& s) { return "\x1b[33m" + s + "\x1b[0m\n"; }
QString green(const QString& s) { return "\x1b[32m" + s + "\x1b[0m\n"; }
QString plain(const QString& s) { return "\x1b[0m" + s + "\x1b[0m\n"; }

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary
// project, which dir_ deletes on destruction. The tool runs as a child process in that folder, and
// the tests judge it by exit status, output and the files it leaves.
class Project : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // a folder or without the path of the tool.
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(tool_.isEmpty()) << "RVX_KIVY_TRANSLATE not set";
        config(kConfig);
        source("main.cpp", "Trans::_(\"From main\");");
        // This file lies beside main.cpp and has an accepted extension, yet its text is missing
        // from the ids expected after a get. main.cpp is read because main_file names it, not
        // because the top folder is scanned.
        source("top.cpp", "Trans::_(\"Top level\");");
        // Covers both markers, Trans::_ and N_, and an id with a non-ASCII letter given as UTF-8
        // bytes, which must come back as the same character.
        source("src/a.cpp", "auto a = Trans::_(\"Hello\");\nconst char* w = N_(\"W\xc3\xb6rld\");\n");
        // A folder named bin is skipped at the top of the project but scanned deeper down: this
        // text is expected in the catalogue, the one in bin/c.cpp is not.
        source("src/bin/b.h", "inline auto b() { return rvx::Trans::_(\"Nested bin\"); }\n");
        // Dots in the folder name and in the base name check that the extension is taken from
        // after the last dot: x.v2.cpp counts as cpp.
        source("src/dir.v1/x.v2.cpp", "Trans::_(\"Dotted\");");
        source("src/notes.txt", "Trans::_(\"Text file\");");
        source("bin/c.cpp", "Trans::_(\"Excluded builtin\");");
        source("skipme/d.cpp", "Trans::_(\"Excluded configured\");");
    }

    QString path(const QString& rel) const { return dir_.path() + "/" + rel; }
    QString po() const { return path("locale/pl/LC_MESSAGES/kivyapp.po"); }
    QString mo() const { return path("locale/pl/LC_MESSAGES/kivyapp.mo"); }
    void config(const QByteArray& text) { write_file(path(".kivy_translate.cfg"), text); }
    void source(const QString& rel, const QByteArray& text) { write_file(path(rel), text); }

    RunResult run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        return rvx::test::run_program(tool_, args, dir_.path(), env);
    }
    // PATH with stub programs in front: each given name exits with its status.
    QProcessEnvironment with_stubs(const std::vector<std::pair<QString, int>>& stubs, bool keep_path = true) {
        // The stub folder lies inside the temporary project, so it disappears with it. A stub
        // shadows the real program of the same name because its folder comes first in PATH;
        // programs without a stub are still found further on.
        const QString bin = path("stubs");
        QDir().mkpath(bin);
        for (const auto& [name, status] : stubs) {
            write_file(bin + "/" + name, QByteArray("#!/bin/sh\nexit ") + QByteArray::number(status) + "\n");
            // Without the execute bit the stub could not be started, and the test would meet a
            // start failure in place of the chosen exit status.
            QFile::setPermissions(bin + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With keep_path false, PATH holds the stub folder alone, so a program without a stub
        // cannot be found at all.
        env.insert("PATH", keep_path ? bin + ":" + env.value("PATH") : bin);
        return env;
    }
    // Lists what a run left under locale/ apart from the catalogues themselves, such as a template
    // or a merge backup. Hidden files are asked for explicitly because the iterator skips them
    // otherwise. If locale/ does not exist, the list is empty.
    QStringList leftovers() const {
        QStringList found;
        QDirIterator it(path("locale"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith("/kivyapp.po") && !f.endsWith("/kivyapp.mo")) found << f;
        }
        return found;
    }

    QTemporaryDir dir_;
    // An unset variable reads as an empty string, which SetUp turns into a clear failure.
    QString tool_ = qEnvironmentVariable("RVX_KIVY_TRANSLATE");
};

TEST_F(Project, GetCreatesEachLanguageCatalogueFromTheScannedSources) {
    const RunResult r = run({"--mode", "get"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // startsWith also fixes the order: the template is made before any catalogue is mentioned.
    EXPECT_TRUE(r.out.startsWith(plain("creating POT file") + green("ok"))) << r.out.toStdString();
    EXPECT_EQ(r.out.count(plain("creating file " + po())), 1) << "a language listed twice is handled once";
    EXPECT_TRUE(r.out.contains(green("file " + po() + " created")));

    QStringList ids = rvx::test::po_ids(po());
    // Sorting takes the order of entries in the file out of the comparison.
    ids.sort();
    // The exact list also proves the exclusions: Top level, Text file, Excluded builtin and
    // Excluded configured must all be absent.
    EXPECT_EQ(ids, (QStringList{"Dotted", "From main", "Hello", "Nested bin", "W\u00f6rld"}));
    EXPECT_TRUE(read_file(po()).contains("charset=UTF-8"));
    EXPECT_FALSE(QFileInfo::exists(path("locale/kivyapp.pot")));
    EXPECT_FALSE(QFileInfo::exists(mo())) << "get never compiles";
}

TEST_F(Project, SecondGetKeepsTranslationsAndAddsNewIdsThenMakeCompiles) {
    ASSERT_EQ(run({"--mode", "get"}).status, 0);
    QByteArray text = read_file(po());
    // Plays the translator by filling in one empty msgstr. If the layout of the entry differed,
    // nothing would be replaced and the check for the kept translation below would fail.
    text.replace("msgid \"Hello\"\nmsgstr \"\"", "msgid \"Hello\"\nmsgstr \"Cze\xc5\x9b\xc4\x87\"");
    write_file(po(), text);
    source("src/new.cpp", "Trans::_(\"Brand new\");");

    RunResult r = run({"--mode", "get"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The catalogue exists by now, so the second get has to merge into it and not start a new one,
    // which would lose the translation.
    EXPECT_FALSE(r.out.contains("creating file"));
    text = read_file(po());
    EXPECT_TRUE(text.contains("msgid \"Hello\"\nmsgstr \"Cze\xc5\x9b\xc4\x87\""));
    EXPECT_TRUE(text.contains("msgid \"Brand new\"\nmsgstr \"\""));
    EXPECT_EQ(leftovers(), QStringList{}) << "no template, no backup";

    r = run({"--mode", "make"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The whole output is compared, so pl, listed twice in the configuration, must be compiled
    // once.
    EXPECT_EQ(r.out, yellow("processing language: pl") + green("processed"));
    const auto catalogue = Trans::Catalogue::load(mo());
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_TRUE(catalogue->find("Hello"));
    EXPECT_EQ(*catalogue->find("Hello"), QString::fromUtf8("Cze\xc5\x9b\xc4\x87"));
    EXPECT_EQ(catalogue->find("Brand new"), nullptr) << "untranslated ids stay out of the compiled file";
}

TEST_F(Project, VerboseShowsExtractedPathsAndSkippedExtensions) {
    QByteArray cfg = kConfig;
    // With .txt among the filters, src/notes.txt passes the file filter and reaches the extraction
    // step, which has no support for that extension.
    cfg.replace("[\".cpp\", \".h\"]", "[\".cpp\", \".h\", \".txt\"]");
    config(cfg);
    // Both runs share one project, so the second merges into the catalogue of the first. Comparing
    // contains() with verbose checks both directions: the lines must be absent in the quiet run
    // and present in the verbose one.
    for (const bool verbose : {false, true}) {
        QStringList args{"--mode", "get"};
        if (verbose) args << "--verbose";
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.contains(yellow("extension txt not supported, skipping")), verbose) << r.out.toStdString();
        EXPECT_EQ(r.out.contains(plain("src/a.cpp")), verbose);
        EXPECT_EQ(r.out.contains(plain("src/dir.v1/x.v2.cpp")), verbose);
        EXPECT_EQ(r.out.contains(plain("main.cpp")), verbose);
    }
}

struct ConfigCase {
    const char* name;
    std::optional<QByteArray> text;  // nullopt: no file
    QString message;
};
// GoogleTest picks up PrintTo by argument type, so a failure shows the case name and not a dump of
// the bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

// Project already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BrokenConfig : public Project, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(BrokenConfig, StopsWithAFailureStatusBeforeWritingAnything) {
    // SetUp has already written the valid configuration, so the case without a file has to delete
    // it.
    if (GetParam().text) {
        config(*GetParam().text);
    } else {
        QFile::remove(path(".kivy_translate.cfg"));
    }
    for (const char* mode : {"get", "make"}) {
        const RunResult r = run({"--mode", mode});
        EXPECT_EQ(r.status, 1) << mode;
        // The two streams are joined because the case fixes the wording of the message, not the
        // stream that carries it.
        EXPECT_TRUE((r.out + r.err).contains(GetParam().message)) << (r.out + r.err).toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("locale")));
    }
}

// In key_twice the added line lands just before [files], so it still belongs to [settings], where
// Translator_Name equals translator_name once case is ignored. In invalid_json the list is cut to
// ["pl", with no closing bracket. list_without_value keeps the key but drops its value, which is
// an error for a list although translator_email may stand bare.
INSTANTIATE_TEST_SUITE_P(
    Tool, BrokenConfig,
    ::testing::Values(
        ConfigCase{"missing_file", std::nullopt, "No section: 'settings'"},
        ConfigCase{"key_before_section", QByteArray("a = 1\n") + kConfig, "\x1b[31mFile contains no section headers"},
        ConfigCase{"key_twice", QByteArray(kConfig).replace("[files]", "Translator_Name = again\n[files]"),
                   "\x1b[31mWhile reading from"},
        ConfigCase{"missing_key", QByteArray(kConfig).replace("main_file = main.cpp\n", ""),
                   "No option 'main_file' in section: 'files'"},
        ConfigCase{"invalid_json", QByteArray(kConfig).replace("[\"pl\", \"pl\"]", "[\"pl\","),
                   "Invalid JSON in [settings] supported_languages"},
        ConfigCase{"list_without_value",
                   QByteArray(kConfig).replace("excluded_folders = [\"skipme\"]", "excluded_folders"),
                   "[files] excluded_folders needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Project, FailingMsgfmtIsNeverReportedAsProcessed) {
    // The catalogue has to exist before make can process it, so this first run uses the real
    // programs; the stub replaces msgfmt in the second run alone.
    ASSERT_EQ(run({"--mode", "get"}).status, 0);
    const RunResult r = run({"--mode", "make"}, with_stubs({{"msgfmt", 3}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(yellow("processing language: pl")));
    EXPECT_FALSE(r.out.contains(green("processed"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("msgfmt failed with status 3"));
}

TEST_F(Project, FailingExtractionStillMergesAndEndsWithAFailureStatus) {
    // The stub starts and exits with 1, unlike the next test, where the program cannot start. A
    // bad exit status is remembered and the work goes on; a failed start ends the command.
    const RunResult r = run({"--mode", "get", "--verbose"}, with_stubs({{"xgettext", 1}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(plain("1"))) << "verbose mode prints the status";
    EXPECT_TRUE(QFileInfo::exists(po())) << "the merge step still ran";
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(Project, ProgramThatCannotStartStopsTheCommandAndRemovesTheTemplate) {
    // PATH holds nothing but an empty folder, so starting xgettext fails.
    const RunResult r = run({"--mode", "get"}, with_stubs({}, false));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Cannot run xgettext")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("locale/kivyapp.pot")));
    EXPECT_FALSE(QFileInfo::exists(po()));
}

TEST_F(Project, CommandLineErrorsEndWithStatusTwoAndTouchNothing) {
    // In order: no mode at all, an unknown mode, an unknown option and a stray positional
    // argument.
    for (const QStringList& args : {QStringList{}, QStringList{"--mode", "build"}, QStringList{"--mode", "get", "--bogus"},
                                    QStringList{"--mode", "get", "extra"}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("usage: kivy_translate")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("error: "));
        EXPECT_FALSE(QFileInfo::exists(path("locale")));
    }
    // Requested help goes to standard output with status 0, while the usage text of an error goes
    // to standard error with status 2.
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--mode") && help.out.contains("Mode of operation")) << help.out.toStdString();
}

// ---- the configuration reader ------------------------------------------------------------------

struct IniCase {
    const char* name;
    QByteArray text;
    QString section;
    QString key;
    // nullopt stands for a key written without a value, which differs from a key with an empty
    // value: k gives nullopt, k = gives an empty string.
    std::optional<QString> expected;
};
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniRead, ReadsValuesAsConfigparserDoes) {
    const IniFile ini = IniFile::parse(GetParam().text, "test.cfg");
    EXPECT_EQ(ini.get(GetParam().section, GetParam().key), GetParam().expected);
}

// In continuation, the indented line joins the value with a newline and the blank line after it is
// dropped, giving a, newline, b. In reference, %(A)s is looked up in lower case, so it finds a = x
// and b becomes x/y. In defaults, section s lacks k, so the value of [DEFAULT] is used.
INSTANTIATE_TEST_SUITE_P(
    Tool, IniRead,
    ::testing::Values(IniCase{"equals", "[s]\nk = v \n", "s", "k", "v"},
                      IniCase{"colon_and_key_case", "[s]\nKey: v\n", "s", "key", "v"},
                      IniCase{"no_value", "[s]\nk\n", "s", "k", std::nullopt},
                      IniCase{"empty_value", "[s]\nk =\n", "s", "k", ""},
                      IniCase{"continuation", "[s]\nk = a\n   b\n\nz = 1\n", "s", "k", "a\nb"},
                      IniCase{"comments", "# c\n[s]\n; c\n  # c\nk = v # not a comment\n", "s", "k", "v # not a comment"},
                      IniCase{"percent", "[s]\nk = 100%%\n", "s", "k", "100%"},
                      IniCase{"reference", "[s]\na = x\nb = %(A)s/y\n", "s", "b", "x/y"},
                      IniCase{"defaults", "[DEFAULT]\nk = d\n[s]\n", "s", "k", "d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileErrors, RefusesTextsThatAreNotValidIni) {
    // In order: a key before the first section, an empty key, a repeated section, a key repeated
    // in another case, a continuation under a key without a value, and a byte that is not valid
    // UTF-8.
    for (const char* text : {"k = v\n", "[s]\n= v\n", "[s]\n[s]\n", "[s]\nk = 1\nK = 2\n", "[s]\nk\n  more\n",
                             "[s]\nk = \xff\n"}) {
        EXPECT_THROW(IniFile::parse(text, "test.cfg"), IniError) << text;
    }
    // A lone percent sign passes the parser, since references are resolved when a value is read;
    // the error therefore comes from get and not from parse.
    const IniFile ini = IniFile::parse("[s]\nk = 5%\n", "test.cfg");
    EXPECT_THROW(ini.get("s", "k"), ToolError);
    EXPECT_THROW(ini.get("s", "missing"), ToolError);
    EXPECT_THROW(ini.get("none", "k"), ToolError);
}

}  // namespace
