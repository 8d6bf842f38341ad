// The translation runtime against catalogues that msgfmt compiles in a temporary locale/ folder.
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>
#include <cerrno>
#include <set>

#include "kivy_translate/kvtranslate.h"
#include "kivy_translate/l10n_helpers.h"
#include "support/test_support.h"
#include "translations/kv_translations.h"

using namespace rvx;
using rvx::test::compile_mo;
using rvx::test::po_text;

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// charset is used twice, for the header of the catalogue source and for encoding its bytes, so the
// two agree. msgfmt_options lets a case change the file format, for instance its byte order.
struct Catalogue {
    QString folder;  // language folder inside locale/
    Entries entries;
    QString charset = "UTF-8";
    QStringList msgfmt_options = {};
};

// A working folder with its own locale/ for the runtime to search.
class LocaleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The runtime looks for locale/ relative to the working directory, which belongs to the
        // whole process. It is saved here so that later tests do not inherit this folder.
        previous_cwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time dir_ deletes it.
    void TearDown() override { QDir::setCurrent(previous_cwd_); }

    QString mo_path(const QString& folder) const { return dir_.path() + "/locale/" + folder + "/LC_MESSAGES/kivyapp.mo"; }

    // Compiles one catalogue to the place where the runtime looks for it. A fatal assertion inside
    // a helper leaves the helper alone, so after a failed compilation the calling test goes on
    // with the failure recorded.
    void add(const Catalogue& c) {
        QByteArray source;
        if (c.charset == "UTF-8") {
            source = po_text(c.entries, c.charset).toUtf8();
        } else {
            // The text is encoded in the charset that its own header declares; otherwise msgfmt
            // would read wrong characters or refuse the source.
            QStringEncoder encoder(c.charset.toLatin1().constData());
            source = encoder.encode(po_text(c.entries, c.charset));
        }
        QDir().mkpath(QFileInfo(mo_path(c.folder)).absolutePath());
        // compile_mo reports by its return value: empty text means success, anything else is the
        // error.
        const QString error = compile_mo(source, mo_path(c.folder), c.msgfmt_options);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Bypasses msgfmt, so a test can plant a file that is damaged or no catalogue at all.
    void add_raw(const QString& folder, const QByteArray& bytes) { rvx::test::write_file(mo_path(folder), bytes); }

    QTemporaryDir dir_;
    QString previous_cwd_;
};

struct LookupCase {
    const char* name;
    std::vector<Catalogue> catalogues;
    std::string language;
    QString id;
    QString expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// LocaleFolder is already a testing::Test, so the parameter is mixed in through WithParamInterface
// and not through a second Test base.
class Lookup : public LocaleFolder, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, TranslatesThroughTheFoldersOfTheCode) {
    for (const auto& c : GetParam().catalogues) add(c);
    // The language in force is static state of Trans and survives from test to test, so the switch
    // has to come before the lookup.
    Trans::switch_language(GetParam().language);
    EXPECT_EQ(Trans::_(GetParam().id), GetParam().expected);
}

// The texts differ from their ids by the added EN, so a found translation cannot be mistaken for
// the fallback, which returns the id. The two ids differ in case alone.
const Entries kEn = {{"Close", "Close EN"}, {"close", "close EN"}};
const Entries kPl = {{"Close", "Zamknij"}, {"Songs", "Utwory źdźbła"}};

// The single-folder cases show that one code reaches four folder forms: for PL these are
// pl_PL.ISO8859-2, pl_PL, pl.ISO8859-2 and pl. With both en_US and en present they act as a chain:
// A is in both and comes from en_US, B is found in en, and C is in neither and returns as the id.
INSTANTIATE_TEST_SUITE_P(
    Runtime, Lookup,
    ::testing::Values(
        LookupCase{"present", {{"en", kEn}}, "EN", "Close", "Close EN"},
        LookupCase{"case_matters", {{"en", kEn}}, "EN", "close", "close EN"},
        LookupCase{"absent_gives_the_id", {{"en", kEn}}, "EN", "Settings", "Settings"},
        LookupCase{"non_ascii_utf8", {{"pl", kPl}}, "PL", "Songs", "Utwory źdźbła"},
        LookupCase{"non_ascii_latin2_header_charset",
                   {{"pl", {{"Songs", "Zażółć gęślą jaźń"}}, "ISO-8859-2"}}, "PL", "Songs", "Zażółć gęślą jaźń"},
        LookupCase{"big_endian_file",
                   {{"de", {{"Close", "Schließen"}}, "UTF-8", {"--endianness=big"}}}, "DE", "Close", "Schließen"},
        LookupCase{"lower_case_code", {{"pl", kPl}}, "pl", "Close", "Zamknij"},
        LookupCase{"only_full_locale_folder", {{"pl_PL.ISO8859-2", kPl}}, "PL", "Close", "Zamknij"},
        LookupCase{"only_territory_folder", {{"pl_PL", kPl}}, "PL", "Close", "Zamknij"},
        LookupCase{"only_language_charset_folder", {{"pl.ISO8859-2", kPl}}, "PL", "Close", "Zamknij"},
        LookupCase{"only_bare_folder", {{"de", {{"Close", "Schließen"}}}}, "DE", "Close", "Schließen"},
        LookupCase{"territory_folder_wins", {{"en_US", {{"A", "us A"}}}, {"en", {{"A", "en A"}, {"B", "en B"}}}},
                   "EN", "A", "us A"},
        LookupCase{"later_folder_fills_in", {{"en_US", {{"A", "us A"}}}, {"en", {{"A", "en A"}, {"B", "en B"}}}},
                   "EN", "B", "en B"},
        LookupCase{"in_no_folder_gives_the_id", {{"en_US", {{"A", "us A"}}}, {"en", {{"B", "en B"}}}}, "EN", "C",
                   "C"},
        LookupCase{"other_language_ignored", {{"de", {{"Close", "Schließen"}}}, {"en", kEn}}, "EN", "Close",
                   "Close EN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocaleFolder, PluralEntryGivesItsFirstForm) {
    // The plural entry is appended by hand because Entries holds plain pairs of id and text. Of
    // the three forms the lookup must return msgstr[0].
    const QByteArray po = po_text({}).toUtf8() +
                          "msgid \"song\"\nmsgid_plural \"songs\"\nmsgstr[0] \"utwór\"\nmsgstr[1] \"utwory\"\n"
                          "msgstr[2] \"utworów\"\n";
    // This test does not go through add, so it has to create the folder for the compiled file
    // itself.
    QDir().mkpath(QFileInfo(mo_path("pl")).absolutePath());
    ASSERT_TRUE(compile_mo(po, mo_path("pl")).isEmpty());
    Trans::switch_language("PL");
    EXPECT_EQ(Trans::_("song"), "utwór");
}

struct FailureCase {
    const char* name;
    // Takes the base class because SwitchFailure is declared further down. The cases cast back to
    // it, which holds because the test passes its own SwitchFailure object.
    std::function<void(LocaleFolder&)> prepare;
    int error_code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The case functions stand outside the class and cannot call the protected helpers, so these
// public members forward to them.
class SwitchFailure : public LocaleFolder, public ::testing::WithParamInterface<FailureCase> {
public:
    void add_catalogue(const Catalogue& c) { add(c); }
    void add_bytes(const QString& folder, const QByteArray& b) { add_raw(folder, b); }
    // Compiles a good catalogue into a folder that no language code here asks for and returns its
    // bytes, ready to be cut or altered for a failing case.
    QByteArray valid_mo() {
        add({"scratch", kEn});
        return rvx::test::read_file(mo_path("scratch"));
    }
};

// A failing switch leaves the language in force: its texts, its tables and its code.
TEST_P(SwitchFailure, LeavesThePreviousLanguageInForce) {
    // A working language has to be in force first, or there would be nothing for the failed switch
    // to preserve.
    add({"en", kEn});
    Trans::switch_language("EN");
    Trans::kv_translations = {"Close", "close"};

    GetParam().prepare(*this);
    try {
        Trans::switch_language("DE");
        // FAIL returns from the test, so the checks after the try block run when the expected
        // exception was caught.
        FAIL() << "switch_language succeeded";
    } catch (const TranslationError& e) {
        EXPECT_EQ(e.error_code(), GetParam().error_code) << e.what();
        // The text is compared for a missing file alone; for a damaged one the error code is
        // enough. ENOENT is 2, hence Errno 2.
        if (GetParam().error_code == ENOENT) {
            EXPECT_STREQ(e.what(), "[Errno 2] No translation file found for domain: 'kivyapp'");
        }
    }
    EXPECT_EQ(Trans::get_current_language(), "EN");
    EXPECT_EQ(Trans::_("Close"), "Close EN");
    EXPECT_EQ((*Trans::translation_table())["Close"], "Close EN");
}

// The first three cases differ in what stands in the place of the file: nothing, a folder under
// another name, and a folder with the very name of the catalogue, which must not count as a file.
// Their relative paths work because SetUp changed the working directory. The EIO cases all have a
// file that is found but cannot be used.
INSTANTIATE_TEST_SUITE_P(
    Runtime, SwitchFailure,
    ::testing::Values(
        FailureCase{"no_catalogue_for_the_code", [](LocaleFolder&) {}, ENOENT},
        FailureCase{"catalogue_file_missing_in_folder",
                    [](LocaleFolder&) { QDir().mkpath("locale/de/LC_MESSAGES/kivyapp.mo.d"); }, ENOENT},
        FailureCase{"folder_in_place_of_the_file",
                    [](LocaleFolder&) { QDir().mkpath("locale/de/LC_MESSAGES/kivyapp.mo"); }, ENOENT},
        FailureCase{"not_an_mo_file",
                    [](LocaleFolder& f) {
                        static_cast<SwitchFailure&>(f).add_bytes("de", "msgid \"x\"\nmsgstr \"y\"\n");
                    },
                    EIO},
        FailureCase{"truncated_file",
                    [](LocaleFolder& f) {
                        auto& s = static_cast<SwitchFailure&>(f);
                        // The fixed header of an mo file takes 28 bytes, so 40 bytes keep it
                        // intact and break off in the data that it points to.
                        s.add_bytes("de", s.valid_mo().left(40));
                    },
                    EIO},
        FailureCase{"broken_second_catalogue",
                    [](LocaleFolder& f) {
                        auto& s = static_cast<SwitchFailure&>(f);
                        // The first folder of the chain loads well and the second is damaged. The
                        // switch must fail as a whole and must not leave the good half in force.
                        s.add_catalogue({"de_DE", {{"Close", "Schließen"}}});
                        s.add_bytes("de", s.valid_mo().left(30));
                    },
                    EIO},
        FailureCase{"unknown_charset",
                    [](LocaleFolder& f) {
                        auto& s = static_cast<SwitchFailure&>(f);
                        QByteArray mo = s.valid_mo();
                        // Same length, so the file's offsets stay valid.
                        mo.replace("charset=UTF-8", "charset=XYZ-9");
                        s.add_bytes("de", mo);
                    },
                    EIO}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocaleFolder, SwitchRecordsTheCodeThenANewTableIsInTheNewLanguage) {
    add({"en", kEn});
    add({"pl", kPl});

    Trans::switch_language("EN");
    // These ids decide what a translation table contains; an id outside the list is not looked up
    // in the catalogue.
    Trans::kv_translations = {"Close", "Songs"};
    const auto english = Trans::translation_table();
    ASSERT_TRUE(english);
    EXPECT_EQ((*english)["Close"], "Close EN");
    // Songs is listed but the English catalogue lacks it, so it reads as its id. Settings, on the
    // next line, is not listed at all and gives the marker.
    EXPECT_EQ((*english)["Songs"], "Songs");
    EXPECT_EQ((*english)["Settings"], TransDict::MISSING);

    Trans::switch_language("PL");
    EXPECT_EQ(Trans::get_current_language(), "PL");
    const auto polish = Trans::translation_table();
    // The switch has to publish a new table object. The old one stays valid for whoever still
    // holds it, with its English texts.
    EXPECT_NE(polish, english);
    EXPECT_EQ((*polish)["Close"], "Zamknij");
    EXPECT_EQ((*english)["Close"], "Close EN") << "a published table is never altered";
    std::vector<QString> order;
    for (const auto& e : polish->entries()) order.push_back(e.first);
    // Entries follow the order of the id list, not that of the catalogue.
    EXPECT_EQ(order, Trans::kv_translations);
}

TEST(TransDictTest, KeepsInsertionOrderAndReadsMissingIdsAsMarkerWithoutAddingThem) {
    TransDict d;
    d.insert("b", "B");
    d.insert("a", "A");
    // Inserting an existing id replaces its text but keeps its place: b still comes first and the
    // size stays 2.
    d.insert("b", "B2");
    EXPECT_EQ(d["b"], "B2");
    EXPECT_EQ(d["zzz"], "???????");
    EXPECT_FALSE(d.contains("zzz"));
    EXPECT_TRUE(d.contains("a"));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.entries()[0].first, "b");
    EXPECT_EQ(d.entries()[1].first, "a");
}

// The table is loaded once, in the language of its first use, and holds the ids in order.
TEST_F(LocaleFolder, MessageIdTableIsLoadedOnceInTheStartUpLanguage) {
    add({"pl", {{"Logout", "Wyloguj"}, {"Close", "Zamknij"}}});
    add({"de", {{"Logout", "Abmelden"}}});
    Trans::switch_language("PL");
    // The texts are fixed by the first call in the process, so this check needs Polish to be in
    // force at that moment and no earlier caller in the same process.
    const KvTranslations& table = kv_translations();
    // The size and the first and last ids pin the table, so adding or removing an id means
    // changing this number as well.
    ASSERT_EQ(table.size(), 109u);
    EXPECT_EQ(table.front(), (std::pair<QString, QString>{"Logout", "Wyloguj"}));
    EXPECT_EQ(table.back().first, "not connected");
    // A set drops repeats, so equal sizes prove that no id occurs twice.
    std::set<QString> distinct;
    for (const auto& e : table) distinct.insert(e.first);
    EXPECT_EQ(distinct.size(), table.size());
    // The odd spelling is part of the key. Correcting it in the table alone would break the lookup
    // of those ids in the catalogues and in code that uses them.
    for (const char* typo : {"Plase wait", "Buy me a coffe", "Connect footswitch as start", "all_2", "TAP tempo"}) {
        EXPECT_TRUE(distinct.count(typo)) << typo;
    }

    Trans::switch_language("DE");
    Trans::kv_translations = kv_translation_ids();
    const auto german = Trans::translation_table();
    // The start-up table keeps its Polish text after the switch, while the table built from the
    // same ids for German follows the new language.
    EXPECT_EQ(kv_translations().front().second, "Wyloguj");
    EXPECT_EQ((*german)["Logout"], "Abmelden");
    EXPECT_EQ((*german)["Close"], "Close") << "an id the catalogue lacks reads as itself";
    EXPECT_EQ((*german)["Configure training"], "???????");
}

}  // namespace
