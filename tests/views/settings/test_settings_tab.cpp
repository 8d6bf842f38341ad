#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

#include "appcode/forms/popups/popup_online_account.h"
#include "appcode/models.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/settings/settings_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/hub_menu_button.h"
#include "kivy_translate/kvtranslate.h"
#include "views/app_fixture.h"

using namespace rvx;

namespace {

// A screen registered in place of the real one: counts the objects built.
class StandInScreen : public Screen {
public:
    using Screen::Screen;
};

class SettingsTabTest : public test::RunningAppTest {
protected:
    // Hides the fixture's build() so that the tab is looked up along with the program. The cast
    // gives null for a widget of another class, which the assertion reports.
    void build(const std::string& device = "linux", QSize size = {800, 360}) {
        test::RunningAppTest::build(device, size);
        tab = qobject_cast<SettingsTabbedPanelItem*>(show_tab("tab_settings"));
        ASSERT_NE(tab, nullptr);
    }
    // Registers a stand-in for name (the next build registers the real screens again).
    void stand_in(const QString& name) {
        // The factory runs when the screen is opened, not here, so built counts real openings; a
        // name not yet in the map starts from 0. It captures this, so it must not run after the
        // fixture is gone.
        ScreenHelper::register_screen(name, [this](const QString& n) {
            ++built[n];
            return new StandInScreen(n);
        });
    }
    // Finds the tile by its caption id, not by the text on show, so it also works while the
    // program is in Polish.
    void release(const QString& caption_id) {
        SettingsButton* t = tab->tile(caption_id);
        ASSERT_NE(t, nullptr) << caption_id.toStdString();
        QTest::mouseClick(t, Qt::LeftButton);
    }
    // Without a name the record has a token only, a half-filled state that the tiles must treat as
    // logged out.
    void log_in(bool with_name = true) {
        auto user = std::make_shared<User>();
        user->username = with_name ? QString("ola") : QString();
        user->token = QUuid::createUuid();
        app->user_data = user;
    }
    SettingsTabbedPanelItem* tab = nullptr;
    std::map<QString, int> built;
};

TEST_F(SettingsTabTest, IsTheHubsThirdTabAndOffersNoTabCapability) {
    build();
    std::vector<QString> labels;
    for (HubMenuButton* header : hub()->headers()) labels.push_back(header->label_id);
    EXPECT_EQ(labels, (std::vector<QString>{"Metronome", "Concert", "Settings"}));
    QWidget* last = hub()->tab_items().back();
    EXPECT_EQ(last, tab);
    EXPECT_EQ(hub()->headers().back()->label_id, "Settings");
    EXPECT_EQ(hub()->headers().back()->icon, QString(QChar(0xF085)));
    EXPECT_EQ(app->current_tab(), tab);
    // dynamic_cast can cross from QWidget to an unrelated base class, so null means that the tab's
    // class does not inherit that capability.
    EXPECT_EQ(dynamic_cast<TabInit*>(last), nullptr);
    EXPECT_EQ(dynamic_cast<TabPlayable*>(last), nullptr);
    EXPECT_EQ(dynamic_cast<TabLockable*>(last), nullptr);
    EXPECT_EQ(dynamic_cast<TabFootswitchDriven*>(last), nullptr);
    EXPECT_EQ(dynamic_cast<TabClosesPopups*>(last), nullptr);
}

TEST_F(SettingsTabTest, OpeningTheTabStopsTheMetronomesClick) {
    build();
    // build() leaves the settings tab on show, so the test moves away first; otherwise opening it
    // below would be no change of tab.
    hub()->switch_to(0);
    auto* metronome = dynamic_cast<TabPlayable*>(hub()->tab_items().front());
    ASSERT_NE(metronome, nullptr);
    metronome->play_pause();
    // Without this check the last one would also pass for a metronome that never started.
    ASSERT_TRUE(metronome->play());
    show_tab("tab_settings");
    EXPECT_FALSE(metronome->play());
}

TEST_F(SettingsTabTest, TenTilesInOrderWithTheirGlyphsAndCaptions) {
    build();
    const std::vector<std::pair<QString, char32_t>> expected = {
        {"account", 0xF007}, {"preferences", 0xF1DE}, {"songs", 0xF001},      {"playlists", 0x03A9},
        {"sounds", 0xF09B},  {"language", 0xF1AB},    {"footswitch", 0xF287}, {"backups", 0x00FE},
        {"partners", 0xF295}, {"help/info", 0xF059}};
    const auto& tiles = tab->grid()->tiles();
    // Fatal on purpose: the loop runs over tiles and indexes expected with the same i.
    ASSERT_EQ(tiles.size(), expected.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i], tab->tile(expected[i].first));
        // The length of 1 makes fromUcs4 read a single code point instead of looking for a
        // terminating zero.
        EXPECT_EQ(tiles[i]->icon(), QString::fromUcs4(&expected[i].second, 1)) << i;
        EXPECT_EQ(tiles[i]->label(), expected[i].first) << i;  // the English catalogue keeps these ids
        EXPECT_TRUE(tiles[i]->isEnabled());
    }
}

// Each tile opens its screen by name, a new object at every press.
TEST_F(SettingsTabTest, TilesOpenTheirScreensByName) {
    build();
    const std::vector<std::pair<QString, QString>> cases = {
        {"preferences", "screen_preferences"}, {"songs", "screen_song_list"},
        {"playlists", "screen_playlist_list"}, {"footswitch", "screen_footswitch_configuration"},
        {"partners", "screen_partners"},       {"help/info", "screen_about"}};
    for (const auto& [tile, screen] : cases) {
        stand_in(screen);
        for (int press = 1; press <= 2; ++press) {
            release(tile);
            Screen* shown = current_screen();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->name(), screen) << tile.toStdString();
            // The count goes 1, then 2: a screen kept and shown again would stay at 1.
            EXPECT_EQ(built[screen], press) << tile.toStdString();
            ScreenHelper::close();
            EXPECT_EQ(current_screen()->name(), "hub");
        }
    }
    // No tile opens the platform screen; the tab's own operation does.
    EXPECT_EQ(built.count("screen_platform"), 0u);
    stand_in("screen_platform");
    tab->show_system_info_popup();
    EXPECT_EQ(current_screen()->name(), "screen_platform");
}

TEST_F(SettingsTabTest, AccountAndBackupsAskForALoginFirst) {
    build();
    stand_in("screen_backups");
    // Logged out: no record, or a token without a user name.
    app->user_data.reset();
    release("account");
    release("backups");
    // The counter adds up over the test: two presses here, two more with the nameless record make
    // 4, and it must stay at 4 once the login is complete.
    EXPECT_EQ(not_logged_in, 2);
    log_in(false);
    release("account");
    release("backups");
    EXPECT_EQ(not_logged_in, 4);
    EXPECT_EQ(built["screen_backups"], 0);
    EXPECT_EQ(current_screen()->name(), "hub");

    EXPECT_EQ(root->findChildren<PopupOnlineAccount*>().size(), 0);

    log_in();
    release("backups");
    EXPECT_EQ(not_logged_in, 4);
    EXPECT_EQ(built["screen_backups"], 1);
    EXPECT_EQ(current_screen()->name(), "screen_backups");
    ScreenHelper::close();
    ASSERT_EQ(current_screen()->name(), "hub");
    // The account popup, titled in the language of the moment.
    app->_init_translations("PL");
    release("account");
    EXPECT_EQ(not_logged_in, 4);
    const auto popups = root->findChildren<PopupOnlineAccount*>();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_TRUE(popups.front()->is_open());
    EXPECT_EQ(popups.front()->title(), Trans::_("Online account"));
    // The check above would also pass if the catalogue gave the id back unchanged; this one proves
    // that a translation was used.
    EXPECT_NE(popups.front()->title(), "Online account");
    app->_init_translations("EN");
}

TEST_F(SettingsTabTest, FootswitchTileIsDisabledWhereTheFeatureIs) {
    for (const std::string device : {"ios", "android", "linux"}) {
        build(device);
        stand_in("screen_footswitch_configuration");
        const bool disabled = device == "ios";
        EXPECT_EQ(tab->tile("footswitch")->isEnabled(), !disabled) << device;
        release("footswitch");
        EXPECT_EQ(built["screen_footswitch_configuration"], disabled ? 0 : 1) << device;
        // Ends this device's program before the next build. gtest calls TearDown() again after the
        // test, so it must cope with a fixture already torn down.
        TearDown();
        built.clear();
    }
}

TEST_F(SettingsTabTest, ColumnsFollowTheWindowAtOnceAndTilesAreSquare) {
    build();
    SettingsGridLayout* grid = tab->grid();
    EXPECT_EQ(grid->cols(), 6);
    auto check_tiles = [&](int cols) {
        const auto& tiles = grid->tiles();
        const int side = tiles[0]->width();
        // The grid keeps 8 px at each side and 5 px between tiles. At 300 px and 7 columns that
        // leaves 300 - 16 - 30 = 254, or about 36.3 px a tile.
        EXPECT_NEAR(side, (grid->width() - 16 - 5 * (cols - 1)) / double(cols), 1.0);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const int row = static_cast<int>(i) / cols, col = static_cast<int>(i) % cols;
            EXPECT_EQ(tiles[i]->width(), side);
            EXPECT_EQ(tiles[i]->height(), side);
            // The allowance grows with the column because the lost fraction adds up: with 36.29 px
            // cut to 36, the seventh tile is already about 1.7 px off.
            EXPECT_NEAR(tiles[i]->x(), 8 + col * (side + 5), 1.0 + col) << i;
            EXPECT_NEAR(tiles[i]->y(), 8 + row * (side + 5), 1.0 + row) << i;
        }
    };
    check_tiles(6);
    root->resize(300, 360);
    EXPECT_EQ(grid->cols(), 7);
    // The column count changes at once, but the grid gets its new width only when the layout has
    // run, so the positions have to wait for it.
    ASSERT_TRUE(test::wait_until([&] { return grid->width() == 300; }));
    check_tiles(7);
    root->resize(800, 360);
    EXPECT_EQ(grid->cols(), 6);
    // The tab is built once: the same tiles through every resize.
    EXPECT_EQ(tab->tile("account"), grid->tiles()[0]);
}

TEST_F(SettingsTabTest, ColumnsFollowTheWindowWhileAnotherTabIsShown) {
    build();
    hub()->switch_to(0);
    root->resize(300, 360);
    // Read with no wait and with the grid off show: Qt puts off resize events of hidden widgets,
    // so a count tied to the grid's own width could lag behind.
    EXPECT_EQ(tab->grid()->cols(), 7);
}

TEST_F(SettingsTabTest, CaptionsFollowTheLanguageAndTheLabelPreference) {
    build();
    app->_init_translations("PL");
    const QString polish = tab->tile("preferences")->label();
    EXPECT_NE(polish, "preferences");
    EXPECT_EQ(polish, Trans::_("preferences"));
    EXPECT_NE(tab->tile("preferences")->shown_text().indexOf(polish), -1);
    EXPECT_EQ(hub()->headers().back()->label(), (*app->trans())["Settings"]);

    app->preferences["show_labels_on_icons"] = false;
    reset_all_labels();
    // With captions switched off, a tile shows its glyph and nothing else.
    for (SettingsButton* t : tab->grid()->tiles()) EXPECT_EQ(t->shown_text(), t->icon());
    app->_init_translations("EN");
}

}  // namespace
