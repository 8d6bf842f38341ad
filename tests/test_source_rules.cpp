// Rules of docs/ARCHITECTURE.md checked on the program's sources: the include rules ("Build and
// layers") on every #include, every method defined in its class's layer, the one writer of printed
// lines and warnings, and the one parse of JSON text.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

bool is_online_service(const QString& file) {
    return file.startsWith("appcode/api.") || file.startsWith("appcode/backup_document.") ||
           file.startsWith("appcode/partners.");
}

// The layer of a source file (a path from the project root), or "" for files outside the rules.
std::string layer_of(const QString& file) {
    if (file.startsWith("appcode/main_app_init.")) return "shell";
    if (file == "main.cpp") return "main";
    if (file.startsWith("appcode/const.")) return "const";
    if (file.startsWith("kivy_translate/kvtranslate.")) return "runtime";
    if (file.startsWith("appcode/utils/")) return "utils";
    if (file.startsWith("appcode/models.") || file.startsWith("appcode/models/") || file.startsWith("appcode/queries/"))
        return "data";
    if (is_online_service(file)) return "online";
    if (file.startsWith("appcode/widgets/")) return "widgets";
    if (file.startsWith("appcode/forms/")) return "forms";
    if (file.startsWith("appcode/views/")) return "views";
    if (file.startsWith("translations/")) return "translations";
    return {};
}

bool starts_with_any(const QString& path, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (path.startsWith(QLatin1String(p))) return true;
    return false;
}

// The tab folder of a path under appcode/views/ ("metronome" for appcode/views/metronome/x.h),
// or "" for the folder itself.
QString tab_folder(const QString& path) {
    static const QString views = "appcode/views/";
    if (!path.startsWith(views)) return {};
    const QString rest = path.mid(views.size());
    const qsizetype slash = rest.indexOf('/');
    return slash < 0 ? QString() : rest.left(slash);
}

// Why file may not include target (both from the project root), or "" when it may.
std::string violation(const QString& file, const QString& target) {
    if (target == "rytmoclicker_api.h") {  // the click module's C interface, on the include path
        return layer_of(file) == "utils" || layer_of(file) == "shell" ? "" : "only utils use the click module's interface";
    }
    if (!starts_with_any(target, {"appcode/", "kivy_translate/", "translations/"}))
        return "own headers are included by their path from the project root";
    const std::string layer = layer_of(file);
    const bool runtime = target == "kivy_translate/kvtranslate.h";
    const bool bottom = target == "appcode/const.h" || target.startsWith("appcode/utils/") || runtime;
    const bool data = target == "appcode/models.h" || target.startsWith("appcode/queries/");
    const bool online = is_online_service(target);
    // The parts of appcode/models/ are shared by the data layer's own files only.
    const bool data_parts = target.startsWith("appcode/models/");
    if (data_parts && !file.startsWith("appcode/models")) return "appcode/models/ is included by the data layer's own files only";
    if (layer == "shell") return target.startsWith("kivy_translate/") && !runtime ? "the catalogue tool is no part of the program" : "";
    if (layer == "const") return target == "appcode/const.h" ? "" : "const includes only itself";
    if (layer == "runtime") return runtime ? "" : "the translation runtime includes only itself";
    if (layer == "utils") return bottom ? "" : "utils include only utils, const and the translation runtime";
    if (layer == "data") return bottom || data || data_parts ? "" : "models and queries include only themselves, utils and const";
    if (layer == "widgets")
        return bottom || target.startsWith("appcode/widgets/") ? "" : "widgets include only widgets, utils and const";
    if (layer == "online")
        return bottom || data || online ? "" : "the online services include only themselves, models, queries, utils and const";
    if (layer == "forms")
        return bottom || data || online || starts_with_any(target, {"appcode/widgets/", "appcode/forms/"})
                   ? ""
                   : "forms include only forms, widgets, models, queries, utils and const";
    if (layer == "views") {
        if (!(bottom || data || online || starts_with_any(target, {"appcode/widgets/", "appcode/forms/", "appcode/views/"})))
            return "views include only appcode/ and the translation runtime";
        // appcode/views/screens/ holds the secondary screens, no tab: a tab's tile opens them by name.
        const QString own = tab_folder(file), other = tab_folder(target);
        if (!other.isEmpty() && other != own && other != "screens")
            return own.isEmpty() ? "the hub and the screens reach tabs through utils/tab_protocol.h, never a tab's folder"
                                 : "a tab includes no other tab's folder";
        return "";
    }
    if (layer == "translations") return runtime || target.startsWith("translations/") ? "" : "translations include only the runtime";
    if (layer == "main")
        return bottom || target == "appcode/main_app_init.h" ? "" : "main.cpp includes only utils, const and the shell's header";
    return "";
}

// The program's own sources (paths from the project root) that the rules cover.
QStringList program_files() {
    const QString root = rvx::test::source_dir();
    QStringList files = {"main.cpp"};
    for (const char* dir : {"appcode", "translations", "kivy_translate"}) {
        QDirIterator it(root + "/" + dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(root).relativeFilePath(it.next());
            if (!layer_of(rel).empty()) files << rel;
        }
    }
    return files;
}

// Calls fn(line number, text) for each line of a program file.
void for_each_line(const QString& rel, const std::function<void(int, const QString&)>& fn) {
    QFile f(rvx::test::source_dir() + "/" + rel);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    int n = 0;
    while (!in.atEnd()) fn(++n, in.readLine());
}

struct Include {
    QString file;
    int line;
    QString target;
};

// Every #include "..." and #include <...> of the program's sources that names one of our files.
std::vector<Include> program_includes() {
    static const QRegularExpression include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    for (const QString& rel : program_files()) {
        for_each_line(rel, [&](int n, const QString& text) {
            const auto m = include_line.match(text);
            if (!m.hasMatch()) return;
            const QString target = m.captured(2);
            // Angle brackets: system and library headers, unless they name one of our folders.
            if (m.captured(1) == "<" && !starts_with_any(target, {"appcode/", "kivy_translate/", "translations/"}))
                return;
            out.push_back({rel, n, target});
        });
    }
    return out;
}

TEST(Layers, EveryIncludeFollowsTheRules) {
    const std::vector<Include> includes = program_includes();
    ASSERT_GT(includes.size(), 100u) << "sources not found under " << rvx::test::source_dir().toStdString();
    std::string wrong;
    for (const Include& inc : includes) {
        const std::string why = violation(inc.file, inc.target);
        if (!why.empty())
            wrong += inc.file.toStdString() + ":" + std::to_string(inc.line) + ": " + inc.target.toStdString() +
                     " (" + why + ")\n";
    }
    EXPECT_EQ(wrong, "");
}

// The rules themselves, on includes that are and are not allowed.
struct RuleCase {
    const char* file;
    const char* include;
    bool allowed;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.file << " -> " << c.include; }

class LayerRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LayerRules, AllowOrRefuse) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(violation(c.file, c.include).empty(), c.allowed) << violation(c.file, c.include);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerRules,
    ::testing::Values(
        RuleCase{"appcode/utils/misc.cpp", "appcode/utils/main_app.h", true},
        RuleCase{"appcode/utils/misc.cpp", "appcode/const.h", true},
        RuleCase{"appcode/utils/clickers/base.h", "rytmoclicker_api.h", true},
        RuleCase{"appcode/utils/main_app.cpp", "kivy_translate/kvtranslate.h", true},
        RuleCase{"appcode/utils/clickers/visual.cpp", "appcode/widgets/flashing_point.h", false},
        RuleCase{"appcode/utils/misc.cpp", "appcode/queries/setting.h", false},
        RuleCase{"appcode/utils/misc.cpp", "appcode/views/hub.h", false},
        RuleCase{"appcode/utils/misc.cpp", "translations/kv_translations.h", false},
        RuleCase{"kivy_translate/kvtranslate.cpp", "appcode/utils/main_app.h", false},
        RuleCase{"kivy_translate/kvtranslate.cpp", "kivy_translate/kvtranslate.h", true},
        RuleCase{"kivy_translate/kvtranslate.h", "appcode/const.h", false},
        RuleCase{"kivy_translate/kvtranslate.cpp", "appcode/widgets/buttons.h", false},
        RuleCase{"appcode/const.cpp", "appcode/const.h", true},
        RuleCase{"appcode/const.cpp", "appcode/utils/json.h", false},
        RuleCase{"appcode/const.h", "appcode/utils/main_app.h", false},
        RuleCase{"appcode/queries/song.cpp", "appcode/models.h", true},
        RuleCase{"appcode/models.cpp", "appcode/utils/misc.h", true},
        RuleCase{"appcode/models/values.cpp", "appcode/models/internal.h", true},
        RuleCase{"appcode/models/statements.cpp", "appcode/queries/song.h", true},
        RuleCase{"appcode/models/records.cpp", "appcode/widgets/lists.h", false},
        RuleCase{"appcode/queries/song.cpp", "appcode/models/internal.h", false},
        RuleCase{"appcode/api.cpp", "appcode/models/internal.h", false},
        RuleCase{"appcode/main_app_init.cpp", "appcode/models/internal.h", false},
        RuleCase{"appcode/queries/song.cpp", "appcode/widgets/lists.h", false},
        RuleCase{"appcode/widgets/buttons.cpp", "appcode/const.h", true},
        RuleCase{"appcode/widgets/lists.cpp", "appcode/queries/song.h", false},
        RuleCase{"appcode/widgets/overlay.cpp", "appcode/views/screen_manager.h", false},
        RuleCase{"appcode/widgets/buttons.cpp", "appcode/forms/inputs.h", false},
        RuleCase{"appcode/forms/inputs.cpp", "appcode/widgets/buttons.h", true},
        RuleCase{"appcode/forms/mixins.cpp", "appcode/views/hub.h", false},
        RuleCase{"appcode/views/hub.cpp", "appcode/forms/inputs.h", true},
        RuleCase{"appcode/api.cpp", "appcode/queries/user.h", true},
        RuleCase{"appcode/api.cpp", "appcode/widgets/prompt_box.h", false},
        RuleCase{"appcode/partners.cpp", "appcode/views/hub.h", false},
        RuleCase{"appcode/forms/mixins.cpp", "appcode/api.h", true},
        RuleCase{"appcode/queries/user.cpp", "appcode/api.h", false},
        RuleCase{"appcode/widgets/buttons.cpp", "rytmoclicker_api.h", false},
        RuleCase{"appcode/views/metronome/metronome_tab.cpp", "appcode/queries/song.h", true},
        RuleCase{"appcode/views/metronome/metronome_tab.cpp", "appcode/views/base_screen.h", true},
        RuleCase{"appcode/views/metronome/favorites.cpp", "appcode/views/metronome/favorites.h", true},
        RuleCase{"appcode/views/hub.cpp", "appcode/views/metronome/metronome_tab.h", false},
        RuleCase{"appcode/views/concert/concert_tab.cpp", "appcode/views/metronome/stepping.h", false},
        RuleCase{"appcode/views/hub.cpp", "translations/kv_translations.h", false},
        RuleCase{"appcode/views/settings/settings_tab.cpp", "appcode/views/screens/about_screen.h", true},
        RuleCase{"appcode/views/screens/about_screen.cpp", "appcode/views/settings/settings_tab.h", false},
        RuleCase{"appcode/main_app_init.cpp", "appcode/views/metronome/metronome_tab.h", true},
        RuleCase{"appcode/main_app_init.cpp", "translations/kv_translations.h", true},
        RuleCase{"appcode/main_app_init.cpp", "kivy_translate/kivy_translate.h", false},
        RuleCase{"main.cpp", "appcode/utils/startup.h", true},
        RuleCase{"main.cpp", "appcode/views/hub.h", false},
        RuleCase{"main.cpp", "appcode/main_app_init.h", true},
        RuleCase{"appcode/utils/main_app.cpp", "appcode/main_app_init.h", false},
        RuleCase{"appcode/forms/popups/popup_online_account.cpp", "appcode/main_app_init.h", false},
        RuleCase{"appcode/views/hub.cpp", "appcode/main_app_init.h", false},
        RuleCase{"appcode/main_app_init.cpp", "appcode/main_app_init.h", true},
        RuleCase{"translations/kv_translations.cpp", "kivy_translate/kvtranslate.h", true},
        RuleCase{"translations/kv_translations.cpp", "appcode/utils/main_app.h", false},
        RuleCase{"appcode/utils/clickers/pa.cpp", "base.h", false},
        RuleCase{"appcode/widgets/buttons.cpp", "../utils/misc.h", false}));

// A class's methods are defined in the layer that declares it: one defined above its declaration
// would be a function of a lower layer that calls into a higher one.
struct Source {
    QString file;  // from the project root
    QString text;
};

// "file:line: Class::method" for every out-of-class definition whose class no file of the
// definition's layer declares (a name declared by several files counts for each of their layers).
// Definitions stand at the start of a line, as namespace-scope code does here.
std::string methods_defined_outside_their_layer(const std::vector<Source>& sources) {
    // A body opens before any ';', or the line goes on (bases on the next line); "class X;" is none.
    static const QRegularExpression declaration(R"(^\s*(?:class|struct)\s+(\w+)\b(?:[^;{]*\{|[^;]*$))");
    // The qualified name before the line's first '(': the head of a definition, not a call in its body.
    static const QRegularExpression definition(R"(^(?![\s#/])[^(]*?\b(\w+)(?:<[^<>()]*>)?::(~?\w+)\s*\()");
    std::map<QString, std::set<std::string>> declared_in;
    for (const Source& s : sources) {
        for (const QString& line : s.text.split('\n')) {
            const auto m = declaration.match(line);
            if (m.hasMatch()) declared_in[m.captured(1)].insert(layer_of(s.file));
        }
    }
    std::string found;
    for (const Source& s : sources) {
        const std::string layer = layer_of(s.file);
        const QStringList lines = s.text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().endsWith(';')) continue;
            const auto m = definition.match(lines[i]);
            if (!m.hasMatch()) continue;
            const auto it = declared_in.find(m.captured(1));  // namespaces are declared by no class
            if (it == declared_in.end() || it->second.count(layer)) continue;
            found += s.file.toStdString() + ":" + std::to_string(i + 1) + ": " +
                     (m.captured(1) + "::" + m.captured(2)).toStdString() + "\n";
        }
    }
    return found;
}

TEST(Layers, MethodsAreDefinedInTheLayerOfTheirClass) {
    std::vector<Source> sources;
    for (const QString& rel : program_files()) {
        QFile f(rvx::test::source_dir() + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << rel.toStdString();
        sources.push_back({rel, QString::fromUtf8(f.readAll())});
    }
    ASSERT_GT(sources.size(), 100u);
    EXPECT_EQ(methods_defined_outside_their_layer(sources), "");
}

TEST(Layers, MethodsDefinedAboveTheirClassAreFound) {
    const std::vector<Source> sources = {
        {"appcode/utils/main_app.h",
         "namespace rvx {\nclass MainApp : public QObject {\n    void build();\n    int run();\n};\n"
         "struct Pair { int a; };\nclass Forward;\n}\n"},
        {"appcode/utils/main_app.cpp", "MainApp::MainApp() {}\nint MainApp::run() { return 0; }\n"},
        {"appcode/main_app_init.h", "class Shell final : public AppShell,\n                    public QObject {\n};\n"},
        {"appcode/main_app_init.cpp",
         "QWidget* MainApp::build() {\n    return nullptr;\n}\n"   // above its class: found
         "QWidget* Shell::build() { return MainApp::get_running_app()->build(); }\n"  // its own class
         "bool is_open() { return MainApp::get_running_app() != nullptr; }\n"  // no method
         "void models_detail::run(int x) {}\n"                      // a namespace, no class
         "    app->build();\n"                                      // a call in a body
         "void Forward::go() {}\n"                                  // a class only declared ahead
         "#define CALL MainApp::run()\n"},
        {"appcode/views/hub.cpp", "template <class T>\nvoid Pair<T>::swap(int) {}\nMainApp::~MainApp() {}\n"},
    };
    EXPECT_EQ(methods_defined_outside_their_layer(sources),
              "appcode/main_app_init.cpp:1: MainApp::build\n"
              "appcode/views/hub.cpp:2: Pair::swap\n"
              "appcode/views/hub.cpp:3: MainApp::~MainApp\n");
}

// Printed lines go through debug_print / print_line and warnings through print_warning
// (appcode/utils/misc.cpp, the one writer); nothing else of the program writes to the streams.
bool writes_to_a_stream(const QString& line) {
    static const QRegularExpression writer(
        R"(\b(f?printf|v?fprintf|fputs|fputc|fwrite|puts|perror)\s*\(|std::(cout|cerr|clog)\b|\b(stdout|stderr)\b|)"
        R"(\bq(Debug|Info|Warning|Critical)\s*\()");
    return !line.trimmed().startsWith("//") && line.contains(writer);
}

TEST(Diagnostics, WritersAreRecognised) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"std::fprintf(stderr, \"%s\\n\", e.what());", true}, {"printf(\"x\");", true},
        {"std::cerr << message;", true},                     {"qWarning() << \"x\";", true},
        {"QTextStream err(stderr);", true},                   {"std::snprintf(buf, sizeof buf, \"%d\", n);", false},
        {"qCDebug(lc_db).noquote() << text;", false},         {"print_warning(e.what());", false},
        {"// never std::cerr here", false}};
    for (const auto& [line, writes] : cases) EXPECT_EQ(writes_to_a_stream(line), writes) << line;
}

// The lines of the program's files but `allowed` that break a rule, as "file:line: text".
std::string lines_breaking(const std::function<bool(const QString&)>& breaks, const QString& allowed) {
    std::string found;
    for (const QString& rel : program_files()) {
        if (rel == allowed) continue;
        for_each_line(rel, [&](int n, const QString& text) {
            if (breaks(text))
                found += rel.toStdString() + ":" + std::to_string(n) + ": " + text.trimmed().toStdString() + "\n";
        });
    }
    return found;
}

TEST(Diagnostics, OnlyTheOneWriterWritesToTheStandardStreams) {
    EXPECT_EQ(lines_breaking(writes_to_a_stream, "appcode/utils/misc.cpp"), "");
}

// Touch events are read through appcode/widgets/touch.cpp alone (first point, inside, lifted).
bool reads_touch_events(const QString& line) {
    static const QRegularExpression reader(R"(\bQ(TouchEvent|EventPoint)\b)");
    return !line.trimmed().startsWith("//") && line.contains(reader);
}

TEST(Touch, OnlyTheToolkitsReaderReadsTouchEvents) {
    EXPECT_EQ(lines_breaking(reads_touch_events, "appcode/widgets/touch.cpp"), "");
}

// JSON text is parsed by parse_json_limited (appcode/utils/json.cpp) alone, so nothing of the
// program builds a value nested deeper than its limit.
bool parses_json(const QString& line) {
    static const QRegularExpression parser(
        R"(\b(Json|json|ordered_json|basic_json\s*<[^>]*>)\s*::\s*(parse|sax_parse|accept|from_(cbor|msgpack|ubjson|bjdata|bson))\s*\()"
        R"(|\b_json\b)");
    return !line.trimmed().startsWith("//") && line.contains(parser);
}

TEST(Json, ParsersAreRecognised) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Json parsed = Json::parse(text, nullptr, false);", true}, {"nlohmann::json::parse(s)", true},
        {"Json::sax_parse(text.begin(), text.end(), &builder);", true}, {"Json::from_cbor(bytes)", true},
        {"auto v = R\"([1])\"_json;", true},                         {"parse_json_limited(text)", false},
        {"IniFile::parse(bytes, path)", false},                       {"// Json::parse is not used", false}};
    for (const auto& [line, parses] : cases) EXPECT_EQ(parses_json(line), parses) << line;
}

TEST(Json, OnlyTheLimitedParseReadsJsonText) { EXPECT_EQ(lines_breaking(parses_json, "appcode/utils/json.cpp"), ""); }

}  // namespace
