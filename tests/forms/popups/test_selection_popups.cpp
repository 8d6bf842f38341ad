// The click-sound and language popups as the settings tab opens them, over the real application.
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "appcode/forms/popups/popup_select_click_sound.h"
#include "appcode/forms/popups/popup_select_language.h"
#include "appcode/models.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/views/settings/settings_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/hub_menu_button.h"
#include "kivy_translate/kvtranslate.h"
#include "views/app_fixture.h"

using namespace rvx;

namespace {

class SelectionPopupTest : public test::RunningAppTest {
protected:
    void SetUp() override {
        build();
        tab = qobject_cast<SettingsTabbedPanelItem*>(show_tab("tab_settings"));
        ASSERT_NE(tab, nullptr);
    }
    template <class P>
    P* press_tile(const char* caption_id) {
        QTest::mouseClick(tab->tile(caption_id), Qt::LeftButton);
        P* popup = nullptr;
        for (P* p : root->findChildren<P*>())
            if (p->is_open()) popup = p;
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void save(SelectionPopup* p) { tap(p->action_row()->save_button()); }
    static void close(SelectionPopup* p) { tap(p->action_row()->close_button()); }
    // Waits until the popup has faded out and gone.
    static bool gone(SelectionPopup* p) {
        QPointer<SelectionPopup> alive(p);
        return test::wait_until([&] { return !alive; });
    }
    static std::vector<QString> selected(const SelectionPopup* p) {
        std::vector<QString> out;
        for (SelectRow* r : p->rows())
            if (r->selected()) out.push_back(r->value());
        return out;
    }
    static std::vector<QString> values(const SelectionPopup* p) {
        std::vector<QString> out;
        for (SelectRow* r : p->rows()) out.push_back(r->value());
        return out;
    }
    // The sound settings as stored, with a key of another part beside the sample set.
    void store_sound_set(const std::string& name) {
        SettingQueries().update_settings(Json{{"sound_settings", {{"sample_name", name}, {"volume", 7}}}});
        app->_init_clickers();
    }
    // Rows the application's connection has written so far; a row written with the values it
    // already held counts too (the file itself then does not change).
    static qint64 rows_written() { return execute_sql("SELECT total_changes()").at(0).at(0).toLongLong(); }
    SettingsTabbedPanelItem* tab = nullptr;
};

// Records the sample files read (the engines' samples) and can refuse a sample set.
struct SampleReads {
    std::vector<std::string> paths;
    std::string refused;  // a sample-set folder ("/wood/") whose files cannot be read
    ScopedSampleReader reader{[this](const std::string& path) {
        paths.push_back(path);
        if (!refused.empty() && path.find(refused) != std::string::npos) throw std::runtime_error("No such file: " + path);
        return std::vector<float>(64, 0.5f);
    }};
    bool read_set(const std::string& set) const {
        for (const std::string& p : paths)
            if (p.find("/" + set + "/") != std::string::npos) return true;
        return false;
    }
};

TEST_F(SelectionPopupTest, ClickSoundsShowEverySetWithItsPreviewsAndTheStoredOneMarked) {
    store_sound_set("cowbell");
    auto* popup = press_tile<PopupSelectClickSound>("sounds");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), Trans::_("Click sound"));
    EXPECT_EQ(values(popup), (std::vector<QString>{"default", "cowbell", "wood"}));
    EXPECT_EQ(selected(popup), std::vector<QString>{"cowbell"});
    // Each line: its row, then the strong (red), accent (yellow) and normal (green) previews of
    // its own set, and no other button.
    for (SelectRow* row : popup->rows()) {
        std::vector<int> strengths;
        std::vector<QString> files;
        for (PlaySoundButton* b : popup->selector()->findChildren<PlaySoundButton*>())
            if (b->y() == row->y()) {
                strengths.push_back(b->strength());
                EXPECT_GT(b->x(), row->x());
                files.push_back(b->sound());
            }
        EXPECT_EQ(strengths, (std::vector<int>{3, 2, 1})) << row->value().toStdString();
        const QString folder = "./res/snd/" + row->value() + "/";
        EXPECT_EQ(files, (std::vector<QString>{folder + "click_strong.wav", folder + "click_accent.wav",
                                               folder + "click_normal.wav"}));
    }
}

TEST_F(SelectionPopupTest, APreviewPlaysItsSampleAndChangesNothing) {
    store_sound_set("cowbell");
    std::vector<QString> played;
    ScopedSamplePlayer player([&](const QString& path) {
        played.push_back(path);
        return true;
    });
    auto* popup = press_tile<PopupSelectClickSound>("sounds");
    const int version = data_version();
    const auto engine = app->AudioClickerClass;
    for (PlaySoundButton* b : popup->selector()->findChildren<PlaySoundButton*>())
        if (b->strength() == 2 && b->sound().contains("/wood/")) tap(b);
    EXPECT_EQ(played, std::vector<QString>{"./res/snd/wood/click_accent.wav"});
    EXPECT_EQ(selected(popup), std::vector<QString>{"cowbell"});
    EXPECT_EQ(data_version(), version);
    EXPECT_EQ(app->AudioClickerClass, engine);
}

TEST_F(SelectionPopupTest, SavingASoundSetStoresItKeepsTheOtherKeysAndBuildsTheEngineAgain) {
    store_sound_set("cowbell");
    for (const bool again : {false, true}) {  // again: without changing the selection
        auto* popup = press_tile<PopupSelectClickSound>("sounds");
        QPointer<PopupSelectClickSound> alive(popup);
        SampleReads reads;
        const int version = data_version();
        const qint64 written = rows_written();
        if (!again) tap(popup->row("wood"));
        else EXPECT_EQ(selected(popup), std::vector<QString>{"wood"});  // the set saved before
        save(popup);
        EXPECT_EQ(stored("sound_settings"), (Json{{"sample_name", "wood"}, {"volume", 7}}));
        if (!again) {
            EXPECT_GT(data_version(), version);
        }
        EXPECT_GT(rows_written(), written) << "written also when it is the same set";
        EXPECT_EQ(app->audio_preferences.value("sample_name", ""), "wood");
        EXPECT_TRUE(reads.read_set("wood"));  // the new engine took the wood samples
        EXPECT_TRUE(!alive || alive->is_dismissed());
    }
}

TEST_F(SelectionPopupTest, ClosingStoresNothingAndTheNextOpeningMarksThePreviousSet) {
    store_sound_set("cowbell");
    const auto engine = app->AudioClickerClass;
    const int version = data_version();
    auto* first = press_tile<PopupSelectClickSound>("sounds");
    tap(first->row("wood"));
    close(first);
    EXPECT_EQ(data_version(), version);
    EXPECT_EQ(app->AudioClickerClass, engine);
    ASSERT_TRUE(gone(first));
    auto* second = press_tile<PopupSelectClickSound>("sounds");  // a new popup at every press
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(selected(second), std::vector<QString>{"cowbell"});
}

// A set the engine cannot be built with leaves the previous engine and the previous choice.
TEST_F(SelectionPopupTest, ASoundSetTheEngineCannotTakeIsTakenBack) {
    store_sound_set("cowbell");
    auto* popup = press_tile<PopupSelectClickSound>("sounds");
    SampleReads reads;
    reads.refused = "/wood/";
    tap(popup->row("wood"));
    save(popup);
    EXPECT_TRUE(popup->is_open());
    EXPECT_EQ(selected(popup), std::vector<QString>{"wood"});
    EXPECT_EQ(stored("sound_settings"), (Json{{"sample_name", "cowbell"}, {"volume", 7}}));
    EXPECT_EQ(app->audio_preferences.value("sample_name", ""), "cowbell");
    ASSERT_NE(app->AudioClickerClass, nullptr);
    EXPECT_EQ(app->AudioClickerClass->name(), "PortAudio Rytmoclicker");
    EXPECT_TRUE(reads.read_set("cowbell"));  // built again with the previous samples
    ASSERT_TRUE(test::wait_until([this] { return !errors.empty(); }));
    EXPECT_NE(errors.front().indexOf("No such file"), -1);
    // The previous engine plays.
    auto* metronome = dynamic_cast<TabPlayable*>(hub()->tab_items().front());
    metronome->play_pause();
    EXPECT_TRUE(metronome->play());
    metronome->play_pause(true);
    close(popup);
}

class LanguagePopupTest : public SelectionPopupTest {
protected:
    void TearDown() override {
        QDir::setCurrent(cwd);
        if (app) app->_init_translations("EN");
        SelectionPopupTest::TearDown();
    }
    void switch_to(const char* code) {
        app->_init_translations(code);
        SettingQueries().update_settings(Json{{"lang", code}});
    }
    const QString cwd = QDir::currentPath();
};

TEST_F(LanguagePopupTest, ShowsTheLanguagesInTheirOwnNamesWithTheCurrentOneMarked) {
    switch_to("PL");
    auto* popup = press_tile<PopupSelectLanguage>("language");
    EXPECT_EQ(popup->title(), Trans::_("Set language"));
    EXPECT_NE(popup->title(), "Set language");  // the Polish catalogue's
    EXPECT_EQ(values(popup), (std::vector<QString>{"EN", "PL", "DE"}));
    std::vector<QString> labels;
    for (SelectRow* r : popup->rows()) labels.push_back(r->label());
    EXPECT_EQ(labels, (std::vector<QString>{"English", "Polski", "Deutsch"}));
    EXPECT_EQ(selected(popup), std::vector<QString>{"PL"});
}

TEST_F(LanguagePopupTest, SavingSwitchesTheLanguageFromTheRealCataloguesAndStoresIt) {
    for (const bool again : {false, true}) {  // again: without changing the selection
        auto* popup = press_tile<PopupSelectLanguage>("language");
        QPointer<PopupSelectLanguage> alive(popup);
        const int version = data_version();
        const qint64 written = rows_written();
        const auto table = app->trans();
        if (!again) tap(popup->row("DE"));
        save(popup);
        EXPECT_EQ(stored("lang"), "DE");
        if (!again) {
            EXPECT_GT(data_version(), version);
        }
        // Stored and switched on every save, the language that is current included.
        EXPECT_GT(rows_written(), written) << again;
        EXPECT_NE(app->trans().get(), table.get()) << again;  // a new table
        EXPECT_EQ(app->settings.value("lang", ""), "DE");
        EXPECT_EQ(Trans::_("Save"), "Speichern");
        EXPECT_EQ((*app->trans())["Settings"], "Einstellungen");
        EXPECT_EQ(hub()->headers().back()->label(), "Einstellungen");
        EXPECT_EQ(tab->tile("preferences")->label(), Trans::_("preferences"));
        EXPECT_TRUE(!alive || alive->is_dismissed());
    }
}

TEST_F(LanguagePopupTest, ClosingChangesNothing) {
    const int version = data_version();
    auto* popup = press_tile<PopupSelectLanguage>("language");
    tap(popup->row("DE"));
    close(popup);
    EXPECT_EQ(data_version(), version);
    EXPECT_EQ(app->settings.value("lang", ""), "EN");
    EXPECT_EQ(Trans::_("Save"), "Save");
    ASSERT_TRUE(gone(popup));
    EXPECT_EQ(selected(press_tile<PopupSelectLanguage>("language")), std::vector<QString>{"EN"});
}

// Catalogues in a folder of the test's own: English and Polish copied from the build, German as
// the case says (missing, or bytes that are no catalogue).
TEST_F(LanguagePopupTest, ALanguageWhoseCatalogueCannotBeLoadedIsNeitherUsedNorStored) {
    for (const bool damaged : {false, true}) {
        QTemporaryDir folder;
        for (const char* lang : {"en", "pl"}) {
            const QString rel = QString("locale/%1/LC_MESSAGES/kivyapp.mo").arg(lang);
            QDir(folder.path()).mkpath(QString("locale/%1/LC_MESSAGES").arg(lang));
            ASSERT_TRUE(QFile::copy(cwd + "/" + rel, folder.filePath(rel)));
        }
        if (damaged) {
            QDir(folder.path()).mkpath("locale/de/LC_MESSAGES");
            QFile f(folder.filePath("locale/de/LC_MESSAGES/kivyapp.mo"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("\xde\x12\x04\x95 this is no catalogue");
        }
        auto* popup = press_tile<PopupSelectLanguage>("language");
        QDir::setCurrent(folder.path());
        const int version = data_version();
        errors.clear();
        tap(popup->row("DE"));
        save(popup);
        QDir::setCurrent(cwd);
        EXPECT_TRUE(popup->is_open()) << damaged;
        EXPECT_EQ(data_version(), version) << damaged;
        EXPECT_EQ(stored("lang"), "EN") << damaged;
        EXPECT_EQ(app->settings.value("lang", ""), "EN") << damaged;
        EXPECT_EQ(Trans::_("Save"), "Save") << damaged;
        EXPECT_EQ(hub()->headers().back()->label(), "Settings") << damaged;
        ASSERT_TRUE(test::wait_until([this] { return !errors.empty(); })) << damaged;
        close(popup);
        ASSERT_TRUE(gone(popup));
    }
    // The next start takes the stored language as ever.
    EXPECT_EQ(stored("lang"), "EN");
}

// A write the database refuses (a trigger), or one it cannot make (a read-only connection, as
// over a data folder that cannot be written): the switch is taken back, so the popup, the hub and
// the error box are all in the language that stays stored.
TEST_F(LanguagePopupTest, ALanguageThatCannotBeStoredIsTakenBack) {
    struct StoreCase {
        const char* name;
        const char* block;    // makes the write fail
        const char* unblock;  // undoes it
        const char* error;    // the message id shown, or the start of the engine's text
    };
    const std::vector<StoreCase> cases = {
        {"refused", "CREATE TRIGGER refuse_lang BEFORE UPDATE ON setting BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse_lang", "The language could not be saved"},
        {"read_only", "PRAGMA query_only = ON", "PRAGMA query_only = OFF", "attempt to write a readonly database"},
    };
    switch_to("PL");
    const QString polish_save = Trans::_("Save");
    ASSERT_NE(polish_save, "Save");
    for (const StoreCase& c : cases) {
        auto* popup = press_tile<PopupSelectLanguage>("language");
        ASSERT_NE(popup, nullptr);
        errors.clear();
        execute_sql(c.block);
        tap(popup->row("DE"));
        save(popup);
        execute_sql(c.unblock);
        EXPECT_TRUE(popup->is_open()) << c.name;
        EXPECT_EQ(selected(popup), std::vector<QString>{"DE"}) << c.name;
        EXPECT_EQ(stored("lang"), "PL") << c.name;
        EXPECT_EQ(app->settings.value("lang", ""), "PL") << c.name;
        // One language on screen: the popup's title and buttons, the hub, the error.
        EXPECT_EQ(Trans::_("Save"), polish_save) << c.name;
        EXPECT_EQ(popup->title(), Trans::_("Set language")) << c.name;
        EXPECT_EQ(popup->action_row()->save_button()->text(), polish_save) << c.name;
        EXPECT_EQ(hub()->headers().back()->label(), (*app->trans())["Settings"]) << c.name;
        EXPECT_NE(hub()->headers().back()->label(), "Settings") << c.name;
        ASSERT_TRUE(test::wait_until([this] { return !errors.empty(); })) << c.name;
        EXPECT_TRUE(errors.front().startsWith(Trans::_(c.error))) << errors.front().toStdString();
        // Once the database takes the write again, the same popup switches and closes.
        save(popup);
        EXPECT_EQ(stored("lang"), "DE") << c.name;
        EXPECT_TRUE(popup->is_dismissed() || popup->is_closing()) << c.name;
        ASSERT_TRUE(gone(popup));
        switch_to("PL");
    }
}

}  // namespace
