// The footswitch configuration screen on real widgets over a real settings file, with a driver
// whose discovery the tests set: rows, marks, scan, select and the mapping popup.
#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "appcode/forms/rows.h"
#include "appcode/models.h"
#include "appcode/views/screens/connection_string.h"
#include "appcode/forms/popups/popup_midi_mapping.h"
#include "appcode/views/screens/screen_footswitch_configuration.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screen_manager.h"
#include "utils/footswitch/footswitch_config_fixture.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// A driver whose devices the test sets; discovery may fail.
class FakeDriver : public FootswitchBase {
public:
    FakeDriver() : FootswitchBase("FAKE") {}
    // Each discovery returns this list as it stands, so a test makes a device appear or vanish by
    // changing it between two scans.
    std::vector<DeviceRecord> devices;
    bool fail = false;
    bool open = false;
    // Counts calls, failed ones included, since the count goes up before the throw. Tests use it
    // to check that an opening discovers once and each scan once more.
    int discoveries = 0;
    void start() override { connected = open = true; }
    bool has_connection() const override { return open; }

protected:
    std::vector<DeviceRecord> _discover_devices() override {
        ++discoveries;
        if (fail) throw std::runtime_error("MIDI subsystem gone");
        return devices;
    }
    // Clears only `open`. `connected` is left to the caller in the base class, which is why the
    // disconnect test checks both flags.
    void _close_connection() override { open = false; }
};

// The fields are label, address, connection, while the row key puts the connection in the middle:
// this one becomes "Pedal ||| MIDI ||| Pedal:Pedal MIDI 1 20:0".
const DeviceRecord kPedal{"Pedal", "Pedal:Pedal MIDI 1 20:0", "MIDI"};
const DeviceRecord kKeys{"Keys", "Keys:Keys MIDI 1 24:0", "MIDI"};

class ScreenTest : public FootswitchConfigTest {
protected:
    // The base SetUp has to run first, as app and root are used right after it. The "hub" screen
    // is there so that a closing screen has somewhere to return to, and closed() waits for it by
    // that name.
    void SetUp() override {
        FootswitchConfigTest::SetUp();
        driver_ = std::make_shared<FakeDriver>();
        app->footswitch = driver_;
        sm = new ScreenManager(&root);
        sm->setGeometry(root.rect());
        app->sm = sm;
        sm->add_widget(new Screen("hub"));
        sm->show();
        ScreenHelper::register_screen<ScreenFootswitchConfiguration>();
    }
    FakeDriver& fake() { return *driver_; }

    // Opens the screen as the settings tab does and waits for its first display.
    ScreenFootswitchConfiguration* open_screen() {
        // EXPECT is used because gtest's ASSERT macros cannot leave a function that returns a
        // value. If the screen is not found, the null check in the wait lets it time out instead
        // of dereferencing null.
        EXPECT_TRUE(ScreenHelper::open(ScreenFootswitchConfiguration::NAME));
        screen = qobject_cast<ScreenFootswitchConfiguration*>(ScreenHelper::opened_screen.data());
        EXPECT_TRUE(wait_until([&] { return screen && screen->initialized; }));
        return screen;
    }
    std::vector<QString> values() {
        std::vector<QString> out;
        for (SelectRow* r : screen->rows()) out.push_back(r->value());
        return out;
    }
    std::vector<bool> marks() {
        std::vector<bool> out;
        for (SelectRow* r : screen->rows()) out.push_back(r->selected());
        return out;
    }
    void touch(QWidget* w) { tap(w, {w->width() / 2, w->height() / 2}); }
    // Both halves are needed: the manager must show the hub again, and the QPointer must have gone
    // null, which happens only when the screen object is destroyed.
    bool closed() { return wait_until([&] { return sm->current() == "hub" && screen.isNull(); }); }

    // The test's own share of the driver. It keeps the fake alive and readable after select has
    // put another driver into the app or a test has reset the app's pointer.
    std::shared_ptr<FakeDriver> driver_;
    ScreenManager* sm = nullptr;
    QPointer<ScreenFootswitchConfiguration> screen;
};

TEST_F(ScreenTest, NothingStoredNothingFoundSelectStoresNoDeviceAndKeepsTheMapping) {
    store(R"({"midi_mapping": {"f_play": 60}})");
    // Starts as false so that the nullopt expected below can only come from the select.
    button.state = false;
    open_screen();
    EXPECT_EQ(values(), std::vector<QString>{"None"});
    EXPECT_EQ(marks(), std::vector<bool>{true});
    EXPECT_EQ(screen->selected_key(), "None");
    EXPECT_EQ(screen->rows()[0]->label(), "None");
    EXPECT_TRUE(screen->select_button()->isEnabled());
    touch(screen->select_button());
    // The dump is compared as text, so key order counts too: the mapping keeps its first place and
    // the three device keys are added after it as null.
    EXPECT_EQ(stored().dump(), R"({"midi_mapping":{"f_play":60},"label":null,"connection":null,"address":null})");
    EXPECT_EQ(app->footswitch_settings, stored());
    EXPECT_EQ(app->footswitch.get(), driver_.get());  // nothing stored: the driver stays
    EXPECT_EQ(button.state, std::nullopt);            // dimmed
    EXPECT_TRUE(closed());
}

TEST_F(ScreenTest, TheStoredDeviceFoundIsMarkedOnEntryAndRowsShowNameAddressAndIcon) {
    store(R"({"label": "Keys", "connection": "MIDI", "address": "Keys:Keys MIDI 1 24:0"})");
    // The third device has markup in its name and a connection kind without an icon; its row must
    // show the brackets and the ampersand literally.
    fake().devices = {kPedal, kKeys, {"Odd [b]x[/b] & y", "Odd:0", "SERIAL"}};
    open_screen();
    EXPECT_EQ(values(), (std::vector<QString>{"None", connection_string(kPedal), connection_string(kKeys),
                                              "Odd [b]x[/b] & y ||| SERIAL ||| Odd:0"}));
    // Row 0 is the "None" row, so the device at index 1 of the discovered list is marked at index
    // 2.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));
    SelectRow* pedal = screen->rows()[1];
    EXPECT_EQ(pedal->label(), "Pedal\n[color=#666666]Pedal:Pedal MIDI 1 20:0[/color]");
    EXPECT_EQ(pedal->icon(), ScreenFootswitchConfiguration::icon_mapping().at("MIDI"));
    EXPECT_EQ(pedal->icon(), QString(QChar(0x00FF)));
    SelectRow* odd = screen->rows()[3];
    EXPECT_EQ(odd->icon(), "");  // a kind without an icon
    EXPECT_TRUE(odd->shown_text().contains("Odd [b]x[/b] & y")) << odd->shown_text().toStdString();
    EXPECT_EQ(fake().discoveries, 1);
}

TEST_F(ScreenTest, ARescanWithTheSameListKeepsTheRowsAndANewListRebuildsThemAroundTheKey) {
    store(R"({"label": "Keys", "connection": "MIDI", "address": "Keys:Keys MIDI 1 24:0"})");
    fake().devices = {kKeys};
    open_screen();
    const std::vector<SelectRow*> before = screen->rows();
    touch(screen->scan_button());
    // The pointers are compared, not the texts: equal pointers mean the row widgets were kept and
    // not built again with the same content.
    EXPECT_EQ(screen->rows(), before);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true}));
    fake().devices = {kPedal, kKeys};
    touch(screen->scan_button());
    EXPECT_EQ(values().size(), 3u);
    // Keys moved from row 1 to row 2 when Pedal came in before it, and the mark moved with it: the
    // mark follows the key, not the position.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(fake().discoveries, 3);
}

// One row is marked at a time: the scan's "None" unmarks a device row tapped before it.
TEST_F(ScreenTest, AScanBackToNoneLeavesOnlyTheNoDeviceRowMarked) {
    fake().devices = {kPedal};
    open_screen();
    touch(screen->rows()[1]);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(screen->selected_key(), connection_string(kPedal));
    touch(screen->scan_button());
    // Nothing is stored, so the scan puts the pick back to "None" although the tapped Pedal is
    // still listed.
    EXPECT_EQ(screen->selected_key(), "None");
    EXPECT_EQ(marks(), (std::vector<bool>{true, false}));
    touch(screen->select_button());
    EXPECT_TRUE(stored()["label"].is_null());
}

struct ChoiceCase {
    const char* name;
    DeviceRecord device;
};
// gtest finds this by argument lookup and prints the case's name in its messages; without it a
// failing case would show as raw bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public ScreenTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The stored label, connection and address are the tapped device's own, whatever they hold.
TEST_P(Choice, SelectStoresTheDevicesOwnFieldsAndLeavesItClosed) {
    const DeviceRecord device = GetParam().device;
    // The old device is deliberately missing from the discovered list, so no row starts out marked
    // and the mark checked later can only come from the tap.
    store(R"({"label": "Old", "connection": "MIDI", "address": "Old:0", "midi_mapping": {"f_play": 60}})");
    button.state = false;
    fake().devices = {kPedal, device};
    open_screen();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));  // the stored device is not there
    touch(screen->rows()[2]);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    touch(screen->select_button());
    // The keys are written in the stored document's order, because the comparison is on dumped
    // text: the three fields must be replaced in place with the mapping still last.
    const Json expected = Json{{"label", device.label}, {"connection", device.connection},
                               {"address", device.address}, {"midi_mapping", {{"f_play", 60}}}};
    EXPECT_EQ(stored().dump(), expected.dump());
    EXPECT_EQ(app->footswitch_settings.dump(), expected.dump());
    EXPECT_NE(app->footswitch.get(), driver_.get());  // a fresh driver for the new device
    EXPECT_FALSE(app->footswitch->connected);         // not opened
    // A chosen device leaves the button at false; nullopt is the state that belongs to having no
    // device.
    EXPECT_EQ(button.state, std::optional<bool>(false));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(errors.empty());

    // The next opening marks it.
    app->footswitch = driver_;
    // The fake has to be back in the app before this: the select replaced it, and the opening
    // discovers through the app's driver.
    open_screen();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
}

// The values would be damaged by trimming, by splitting a joined text or by reading markup. In
// "separator", label, connection and address joined with " ||| " would split into six parts
// instead of three. "named_none" must not be taken for the "None" row, whose value is the same
// word.
INSTANTIATE_TEST_SUITE_P(
    Devices, Choice,
    ::testing::Values(ChoiceCase{"plain", {"Keys", "Keys:Keys MIDI 1 24:0", "MIDI"}},
                      ChoiceCase{"blanks", {"  Keys ", " Keys:Keys MIDI 1 24:0  ", "MIDI"}},
                      ChoiceCase{"separator", {"a ||| MIDI ||| b", "c ||| d", "MIDI"}},
                      ChoiceCase{"bars_and_backslashes", {"x\\|", "|||\\", "MIDI"}},
                      ChoiceCase{"named_none", {"None", "None", "MIDI"}},
                      ChoiceCase{"markup", {"[color=#ff0000]red[/color] &bl;", "[b]", "MIDI"}},
                      ChoiceCase{"unicode", {"Płyta żółw 🎹", "Płyta żółw 🎹:0", "MIDI"}}));

TEST_F(ScreenTest, AStoredDeviceNoScanShowsIsStoredAgainAsItIs) {
    // The address is a number and the label has blanks at both ends. The key shows them as text,
    // with two blanks after "Gone": its own and the separator's. The stored document must still
    // keep 7 as a number, which the dump comparison would reveal.
    store(R"({"label": " Gone ", "connection": "MIDI", "address": 7, "midi_mapping": {}})");
    const Json before = stored();
    open_screen();
    EXPECT_EQ(marks(), std::vector<bool>{false});
    EXPECT_EQ(screen->selected_key(), " Gone  ||| MIDI ||| 7");
    touch(screen->select_button());
    EXPECT_EQ(stored().dump(), before.dump());
    EXPECT_EQ(button.state, std::optional<bool>(false));
}

TEST_F(ScreenTest, ATappedDeviceGoneFromALaterScanIsStillTheOneStored) {
    store(R"({"label": "Keys", "connection": "MIDI", "address": "Keys:Keys MIDI 1 24:0"})");
    fake().devices = {kKeys, kPedal};
    open_screen();
    touch(screen->rows()[2]);
    fake().devices = {kKeys};
    touch(screen->scan_button());
    // Keys is both stored and listed, yet its row is not marked: the pick stays with the tapped
    // Pedal, which has no row any more.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false}));
    touch(screen->select_button());
    EXPECT_EQ(stored()["label"], "Pedal");
    EXPECT_EQ(stored()["address"], kPedal.address);
}

// Choosing "None" while a footswitch is connected closes it.
TEST_F(ScreenTest, NoneWhileConnectedDisconnects) {
    store(R"({"label": "Pedal", "connection": "MIDI", "address": "Pedal:Pedal MIDI 1 20:0"})");
    // Sets `connected` and `open`, so that the two expectations after the select show a real
    // change.
    fake().start();
    button.state = true;
    fake().devices = {kPedal};
    open_screen();
    touch(screen->rows()[0]);
    touch(screen->select_button());
    EXPECT_FALSE(fake().connected);
    EXPECT_FALSE(fake().open);
    EXPECT_EQ(button.state, std::nullopt);
    EXPECT_TRUE(closed());
}

TEST_F(ScreenTest, AFailingDiscoveryLeavesTheNoDeviceRow) {
    fake().fail = true;
    open_screen();
    EXPECT_EQ(values(), std::vector<QString>{"None"});
    EXPECT_EQ(marks(), std::vector<bool>{true});
    fake().fail = false;
    fake().devices = {kPedal};
    touch(screen->scan_button());
    EXPECT_EQ(values().size(), 2u);
    // Failing after a scan that worked shows that the old device rows are dropped and not left
    // standing with "None".
    fake().fail = true;
    touch(screen->scan_button());
    EXPECT_EQ(values(), std::vector<QString>{"None"});
    app->footswitch.reset();  // no driver at all
    touch(screen->scan_button());
    EXPECT_EQ(values(), std::vector<QString>{"None"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreenTest, MappingOpensThePopupWithOrWithoutADevice) {
    // The first round has no device at all, the second a stored one that discovery does not find;
    // the mapping button must work in both.
    for (const char* settings : {"{}", R"({"label": "Pedal", "connection": "MIDI", "address": "x"})"}) {
        store(settings);
        open_screen();
        touch(screen->mapping_button());
        auto* popup = root.findChild<PopupMidiMapping*>();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->is_open());
        EXPECT_EQ(popup->title(), "Footswitch mapping");
        EXPECT_EQ(popup->w_root, screen.data());
        // The popup is dismissed and its events handled before the next round, which looks for a
        // popup by type and could otherwise find this one.
        popup->dismiss();
        test::process_events();
        screen->back();
        ASSERT_TRUE(closed());
    }
}

// A write that fails is reported and nothing changes: the screen stays open, and its select
// stores the choice once the database takes the write.
TEST_F(ScreenTest, AFailedWriteIsReportedAndChangesNothing) {
    fake().devices = {kKeys, kPedal};
    for (const FailedWrite& write : kFailedSettingsWrites) {
        SCOPED_TRACE(write.name);
        // Settings and driver are set up again for every kind of failure, because the previous
        // round ended with Pedal stored and the driver replaced.
        store(R"({"label": "Keys", "connection": "MIDI", "address": "Keys:Keys MIDI 1 24:0"})");
        const Json before = stored();
        app->footswitch = driver_;
        errors.clear();
        open_screen();
        touch(screen->rows()[2]);
        // The block comes after the opening and the tap, so it meets only the write made by
        // select. It is lifted before the checks, so that the second select can succeed.
        execute_sql(write.block);
        touch(screen->select_button());
        execute_sql(write.unblock);
        ASSERT_TRUE(wait_until([&] { return !errors.empty(); }));
        const std::string shown = write.refused ? "Errors: The footswitch could not be saved" : "Errors: attempt to write a readonly database";
        // Only the beginning of the message is compared; whatever detail follows the expected text
        // is left open.
        EXPECT_EQ(errors.front().substr(0, shown.size()), shown) << errors.front();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(app->footswitch_settings, before);
        EXPECT_EQ(app->footswitch.get(), driver_.get());
        EXPECT_EQ(sm->current(), ScreenFootswitchConfiguration::NAME);
        // No row is tapped again: the pick made before the failed write must have survived it.
        touch(screen->select_button());
        EXPECT_EQ(stored()["address"], kPedal.address);
        EXPECT_EQ(app->footswitch_settings, stored());
        ASSERT_TRUE(closed());
    }
}

}  // namespace
