/*
 * Checks how the device's language, screen density and name are derived, on the desktop from the
 * process's real LC_CTYPE locale and elsewhere from a recording platform that stands in for the
 * real one. The ProcessLocale tests share one folder of locales, compiled before the first of them
 * runs and found by the C library through LOCPATH. Printed output is checked by capturing standard
 * output around the call.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

#include "appcode/utils/get_device_info.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/platform.h"
#include "support/test_support.h"

using namespace rvx;

TEST(LanguageOfLocaleName, PartBeforeTheFirstUnderscore) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pl_PL.UTF-8", "pl"}, {"de_DE", "de"}, {"en_US.ISO8859-1", "en"}, {"sr_RS@latin", "sr"},
        {"fr", "fr"}, {"C", ""}, {"C.UTF-8", ""}, {"C.utf8", ""}, {"POSIX", ""}, {"", ""}};
    for (const auto& [name, language] : cases) EXPECT_EQ(language_of_locale_name(name), language) << name;
}

// Real process locales, compiled into a private folder (the machine need not have them).
class ProcessLocale : public ::testing::Test {
protected:
    static inline QTemporaryDir* locales = nullptr;

    static void SetUpTestSuite() {
        locales = new QTemporaryDir;
        // All four compilers are started before any is waited for, so they run side by side. The
        // pointers keep each QProcess alive until then, as destroying a running one kills it.
        std::vector<std::unique_ptr<QProcess>> jobs;
        for (const char* name : {"pl_PL", "de_DE", "fr_FR", "en_US"}) {
            auto job = std::make_unique<QProcess>();
            job->start("localedef", {"-i", name, "-f", "UTF-8", locales->filePath(QString(name) + ".UTF-8")});
            jobs.push_back(std::move(job));
        }
        for (auto& job : jobs) job->waitForFinished(60000);
        setenv("LOCPATH", qPrintable(locales->path()), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("LOCPATH");
        delete locales;
    }
    // A null locale only asks for the current one. The answer is copied because a later setlocale
    // may overwrite the returned text.
    void SetUp() override { saved_ = std::setlocale(LC_CTYPE, nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(ProcessLocale, DesktopLanguageFromTheCharacterTypeLocale) {
    struct Case { const char* locale; const char* code; bool notice; };
    // French is a language without support, so it gives EN with the notice; "C" names no language
    // at all and gives EN silently.
    const Case cases[] = {
        {"pl_PL.UTF-8", "PL", false}, {"de_DE.UTF-8", "DE", false}, {"en_US.UTF-8", "EN", false},
        {"fr_FR.UTF-8", "EN", true}, {"C", "EN", false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
        test::StdoutCapture out;
        EXPECT_EQ(get_device_language(), c.code) << c.locale;
        EXPECT_EQ(out.text(), c.notice ? "not supported language, fallback to default\n" : "") << c.locale;
    }
}

TEST(DeviceInfoAndroid, LanguageAndDensityComeFromThePlatform) {
    ScopedRecordingPlatform platform;
    platform.name = "android";
    platform.locale = "de_DE";
    platform.density = 2.625;
    EXPECT_EQ(get_device_language(), "DE");
    EXPECT_EQ(get_device_language_android(), "de");
    EXPECT_DOUBLE_EQ(get_screen_density(), 2.625);
    EXPECT_EQ(get_device_name(), "android");
    platform.locale = "ja_JP";
    test::StdoutCapture out;
    EXPECT_EQ(get_device_language(), "EN");
    EXPECT_EQ(out.text(), "not supported language, fallback to default\n");
}

TEST(DeviceInfoDesktop, DensityOneAndNameWithHost) {
    ScopedRecordingPlatform platform;
    EXPECT_EQ(get_screen_density(), 1);
    EXPECT_EQ(get_device_name(), "linux " + QSysInfo::machineHostName().toStdString());
    platform.name = "ios";
    EXPECT_EQ(get_device_name(), "ios");
    EXPECT_EQ(get_screen_density(), 1);
    // The density of 1 is given without asking the platform, under both names tried here.
    EXPECT_TRUE(std::find(platform.calls.begin(), platform.calls.end(), "display_density") == platform.calls.end());
}

TEST(DeviceInfoDebug, DiagnosticsOnlyInDebugMode) {
    ScopedRecordingPlatform platform;
    platform.name = "android";
    platform.locale = "pl_PL";
    MainApp app;
    app.debug = true;
    test::StdoutCapture out;
    EXPECT_EQ(get_device_language(), "PL");
    EXPECT_EQ(out.text(), "android lang: pl\nPL\n");
}
