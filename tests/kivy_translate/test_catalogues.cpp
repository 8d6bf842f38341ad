// The shipped catalogues: complete for the message-id table, compiled as committed, loaded from
// the build folder, and in step with the ids that the sources use.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "kivy_translate/kivy_translate.h"
#include "kivy_translate/kvtranslate.h"
#include "kivy_translate/l10n_helpers.h"
#include "support/test_support.h"
#include "translations/kv_translations.h"

using namespace rvx;
using rvx::test::read_file;

namespace {

const char* const kRefresh = "refresh them with: cmake --build build --target update_catalogues";

QString shipped(const QString& lang, const QString& ext) {
    return rvx::test::source_dir() + "/locale/" + lang + "/LC_MESSAGES/kivyapp." + ext;
}

class Shipped : public ::testing::TestWithParam<const char*> {};

TEST_P(Shipped, CompilesCleanlyAsCommittedAndTranslatesEveryTableId) {
    const QString lang = GetParam();
    QTemporaryDir dir;
    const QString mo = dir.path() + "/kivyapp.mo";
    const auto r = rvx::test::run_program("msgfmt", {"-c", "-o", mo, shipped(lang, "po")}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(read_file(mo), read_file(shipped(lang, "mo"))) << "committed kivyapp.mo is stale; " << kRefresh;

    const auto catalogue = Trans::Catalogue::load(mo);
    EXPECT_EQ(catalogue->charset, "UTF-8");
    for (const QString& id : kv_translation_ids()) {
        const QString* text = catalogue->find(id);
        EXPECT_TRUE(text && !text->isEmpty()) << lang.toStdString() << " lacks a translation of \"" << id.toStdString()
                                              << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, Shipped, ::testing::Values("en", "pl", "de"));

struct Text {
    std::string language;
    QString id;
    QString expected;
};
void PrintTo(const Text& t, std::ostream* os) { *os << t.language << " " << t.id.toStdString(); }

class BuiltCatalogue : public ::testing::TestWithParam<Text> {};

// The build compiles the catalogues beside the program; the tests run in that folder.
TEST_P(BuiltCatalogue, LoadsFromTheBuildFolder) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(rvx::test::build_dir());
    Trans::switch_language(GetParam().language);
    QDir::setCurrent(previous);
    EXPECT_EQ(Trans::_(GetParam().id), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, BuiltCatalogue,
                         ::testing::Values(Text{"EN", "all_2", "all"}, Text{"EN", "Plase wait", "Please wait"},
                                           Text{"EN", "Close", "Close"}, Text{"PL", "Close", "Zamknij"},
                                           Text{"PL", "close", "zamknij"}, Text{"PL", "Errors", "Błędy"},
                                           Text{"DE", "Settings", "Einstellungen"},
                                           Text{"DE", "Close", "Schließen"}, Text{"DE", "absent id", "absent id"}));

// Runs the catalogue tool over a copy of the scanned sources and the shipped catalogues: the
// catalogues must come out with the same ids, so every id used in code is in them and none is
// stale. Source references (file:line) may differ: moving code does not need a refresh.
TEST(CataloguesInStep, RegeneratingFromTheSourcesChangesNothing) {
    const QString src = rvx::test::source_dir();
    kivy_translate::CatalogueTool scan(src);
    ASSERT_NO_THROW(scan.parse_config());
    QStringList files = scan.get_all_files();
    ASSERT_TRUE(scan.settings.main_file);
    files << *scan.settings.main_file << ".kivy_translate.cfg";

    QTemporaryDir dir;
    for (const QString& f : files) rvx::test::write_file(dir.path() + "/" + f, read_file(src + "/" + f));
    for (const char* lang : {"en", "pl", "de"}) {
        rvx::test::write_file(dir.path() + "/locale/" + lang + "/LC_MESSAGES/kivyapp.po", read_file(shipped(lang, "po")));
    }
    const auto r = rvx::test::run_program(qEnvironmentVariable("RVX_KIVY_TRANSLATE"), {"--mode", "get"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();

    for (const char* lang : {"en", "pl", "de"}) {
        const QString regenerated = dir.path() + "/locale/" + lang + "/LC_MESSAGES/kivyapp.po";
        const QStringList now = rvx::test::po_ids(regenerated);
        const QStringList before = rvx::test::po_ids(shipped(lang, "po"));
        QStringList missing, stale;
        for (const QString& id : now) {
            if (!before.contains(id)) missing << id;
        }
        for (const QString& id : before) {
            if (!now.contains(id)) stale << id;
        }
        if (missing.isEmpty() && stale.isEmpty()) continue;
        ADD_FAILURE() << lang << ": catalogue out of step with the sources; " << kRefresh
                      << "\n  ids used in code but missing: " << missing.join(" | ").toStdString()
                      << "\n  ids no longer used: " << stale.join(" | ").toStdString();
    }
}

}  // namespace
