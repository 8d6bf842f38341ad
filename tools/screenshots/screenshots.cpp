// Writes PNG pictures of the program's screens at the desktop and the kiosk size, to look at:
//
//     build/rvx_screenshots OUTDIR [SCREEN...]     (no SCREEN: every screen)
//
// Files are OUTDIR/SCREEN_WIDTHxHEIGHT.png. Runs on any Qt platform: offscreen, or under
// xvfb-run for the X11 look. A new screen is one entry of screens() below.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "appcode/main_app_init.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/forms/drop_down.h"
#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/playlists.h"
#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/forms/popups/popup_midi_mapping.h"
#include "appcode/forms/popups/popup_online_account.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/forms/rows.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/queries/user.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/application.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/network/request.h"
#include "appcode/utils/platform.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/concert/concert_tab.h"
#include "appcode/views/concert/playlist_picker.h"
#include "appcode/views/hub.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screen_manager.h"
#include "appcode/views/screens/about_screen.h"
#include "appcode/views/screens/screen_backups.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace {
using namespace rvx;

const std::vector<QSize> kScreenSizes = {{800, 360}, {480, 320}};  // desktop, kiosk

// Runs the event loop for the given time (fades, first paints).
void wait_seconds(double seconds) {
    QEventLoop loop;
    Clock::instance().schedule_once([&loop] { loop.quit(); }, seconds);
    loop.exec();
}

// An engine that plays nothing: a screen can show the tab playing on a machine without sound.
struct SilentEngine : RytmoClickerBase {
    const std::string& name() const override {
        static const std::string n = "Silent";
        return n;
    }
    void start(int, const std::vector<int>&, int) override {}
    void stop() override {}
    void destroy() override {}
    void set_bpm(int) override {}
    void set_clicks(const std::vector<int>&) override {}
    void set_division(int) override {}
};

using Arrange = std::function<void(MainApp& app, QWidget& window)>;

// The program as it starts (in a private per-user folder holding database, when given), at size;
// arrange runs once the first window is on show, and the picture is taken after the fades, right
// after before_grab (for what lasts a moment only, like a blinking dot): of the window, or with
// whole_screen of the screen where the window stands (the kiosk's on-screen keyboard is a window of
// its own). RVX_SCREENSHOT_LANG=PL (a language code) switches the program to that language first.
QImage shoot_program(QSize size, const Arrange& arrange = {}, const QByteArray& database = {},
                     bool whole_screen = false, const Arrange& before_grab = {}, const QByteArray& journal = {}) {
    QTemporaryDir home;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(home.filePath(name));
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    };
    if (!database.isEmpty()) write("rytmovex.db", database);
    if (!journal.isEmpty()) write("rytmovex.db-journal", journal);
    MainApp app;
    install_application_shell(app);
    app.device = size.width() < 800 ? "raspberry" : "linux";
    app.user_data_dir = home.path();
    QImage image;
    app.run([&](QWidget& window) {
        window.resize(size);
        Clock::instance().schedule_once(
            [&] {
                wait_seconds(0.3);
                if (const QString lang = qEnvironmentVariable("RVX_SCREENSHOT_LANG"); !lang.isEmpty()) {
                    app._init_translations(lang.toStdString());
                    reset_all_labels();
                }
                if (arrange) arrange(app, window);
                wait_seconds(0.3);
                if (before_grab) before_grab(app, window);
                image = whole_screen ? window.screen()->grabWindow(0, window.x(), window.y(), size.width(), size.height()).toImage()
                                     : window.grab().toImage();
                window.close();
            },
            0, &window);
    });
    return image;
}

// A database file of ten pages: an empty schema but for one table of filler rows.
QByteArray ten_page_database() {
    QTemporaryDir dir;
    const QString path = dir.filePath("filler.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "screenshot_filler");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE filler (body BLOB)");
        for (int i = 0; i < 8; ++i) q.exec("INSERT INTO filler VALUES (zeroblob(4000))");
    }
    QSqlDatabase::removeDatabase("screenshot_filler");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The header of a rollback journal without page records that gives the database's size before the
// write as pages: what the engine truncates the file to when it plays it back.
QByteArray journal_header(quint32 pages) {
    QByteArray header(512, '\0');
    const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::copy(std::begin(magic), std::end(magic), header.begin());
    qToBigEndian(pages, header.data() + 16);
    qToBigEndian(quint32(512), header.data() + 20);
    qToBigEndian(quint32(4096), header.data() + 24);
    return header;
}

// The metronome tab playing, on its first beat.
void play_metronome(MainApp& app, QWidget&) {
    app.AudioClickerClass = std::make_shared<SilentEngine>();
    QWidget* tab = app.current_tab();
    if (auto* t = dynamic_cast<TabInit*>(tab)) t->init();  // binds the engine again
    if (auto* t = dynamic_cast<TabPlayable*>(tab)) t->play_pause();
    RytmoClickerBase::visual_clicker_update(1, 2);
}

// The hub showing the tab item named tab_name ("tab_settings").
void show_tab(MainApp& app, const QString& tab_name) {
    auto* sm = qobject_cast<ScreenManager*>(app.sm.data());
    auto* hub = sm ? qobject_cast<HubScreen*>(sm->get_screen("hub")) : nullptr;
    if (!hub) return;
    for (size_t i = 0; i < hub->tab_items().size(); ++i)
        if (hub->tab_items()[i]->objectName() == tab_name) hub->switch_to(static_cast<int>(i));
}

// The settings tab, then the secondary screen of a tile opened from it (none: the tab alone).
Arrange open_from_settings(const QString& screen = {}, const std::function<void(QWidget&)>& then = {}) {
    return [screen, then](MainApp& app, QWidget&) {
        show_tab(app, "tab_settings");
        if (screen.isEmpty()) return;
        ScreenHelper::open(screen);
        wait_seconds(0.3);
        if (then && ScreenHelper::opened_screen) then(*ScreenHelper::opened_screen);
    };
}

// The settings tab with the tile of a caption id pressed and released.
Arrange press_settings_tile(const QString& caption_id) {
    return [caption_id](MainApp& app, QWidget& window) {
        show_tab(app, "tab_settings");
        if (auto* tile = window.findChild<QAbstractButton*>("settings_tile_" + caption_id)) tile->click();
    };
}

// A small library: twelve songs of several tempos and metres, three stored playlists.
void concert_library() {
    const SongQueries songs;
    const struct {
        const char* name;
        int tempo, concert, division;
        std::vector<int> clicks;
        bool cover;
    } rows[] = {{"Opening Night", 96, 104, 4, {3, 1, 2, 1}, false},
                {"Waltz for the Last Train", 168, 176, 3, {3, 1, 1}, true},
                {"Closing Time", 120, 126, 16, {2, 1, 1, 1}, false},
                {"Blue Pier", 84, 88, 4, {2, 1, 1, 1}, false},
                {"Lanterns", 132, 140, 8, {3, 1, 2, 1}, true},
                {"Slow Tide", 60, 64, 6, {2, 1, 1, 1, 1, 1}, false},
                {"Northbound", 176, 180, 4, {2, 1}, false},
                {"Paper Boats", 110, 116, 12, {3, 1, 1, 2, 1, 1}, true},
                {"Foghorn", 72, 76, 4, {3, 0, 1, 0}, false},
                {"Quayside", 150, 158, 8, {2, 1, 1, 1, 1}, false},
                {"Anchor Down", 100, 104, 4, {2, 1, 1, 1}, true},
                {"Seven Steps to the Harbour Lights", 142, 150, 8, {2, 1, 1, 2, 1, 1, 1}, false}};
    Json order = Json::array();
    for (const auto& r : rows) {
        Json data{{"name", r.name}, {"tempo_normal", r.tempo}, {"tempo_concert", r.concert},
                  {"count_to", r.clicks.size()}, {"division", r.division}, {"click_order", r.clicks},
                  {"is_cover", r.cover}};
        if (auto id = songs.create_song(data).id) order.push_back(*id);
    }
    const PlaylistQueries playlists;
    playlists.create_playlist(Json{{"name", "Friday at the Harbour Club"}, {"description", "two sets"}, {"song_order", order}});
    playlists.create_playlist(Json{{"name", "Rehearsal"}, {"description", ""}, {"song_order", Json::array({order[1], order[2]})}});
    playlists.create_playlist(Json{{"name", "Sunday matinee"}, {"description", "acoustic"}, {"song_order", Json::array({order[0]})}});
}

// The concert tab on show, through its header, with the library loaded.
ConcertTabbedPanelItem* show_concert(MainApp& app, QWidget& window) {
    concert_library();
    app.AudioClickerClass = std::make_shared<SilentEngine>();
    auto* hub = window.findChild<HubScreen*>();
    if (!hub) return nullptr;
    hub->switch_to(1);
    return dynamic_cast<ConcertTabbedPanelItem*>(app.current_tab());
}

// The concert tab playing the last song of the stored playlist, its dot blinking.
void play_concert(MainApp& app, QWidget& window) {
    ConcertTabbedPanelItem* tab = show_concert(app, window);
    if (!tab) return;
    tab->load_playlist(ConcertTabbedPanelItem::playlist_queries.get_playlist_by_name("Friday at the Harbour Club").value());
    for (std::size_t i = 1; i < tab->playlist().size(); ++i) tab->button_plus();
    tab->play_pause();
}

void blink_concert_dot(MainApp& app, QWidget&) {
    if (auto* tab = dynamic_cast<ConcertTabbedPanelItem*>(app.current_tab()))
        tab->ids().layout_concert_flashing_point->_blink(3);
}

// The quick edit of the song on show, opened by the concert tab's "adjust".
void adjust_concert_song(MainApp& app, QWidget& window) {
    play_concert(app, window);
    if (auto* tab = dynamic_cast<ConcertTabbedPanelItem*>(app.current_tab())) tab->quick_edit_button();
}

// The playlist picker open over the concert tab, a stored playlist chosen.
void pick_playlist(MainApp& app, QWidget& window) {
    ConcertTabbedPanelItem* tab = show_concert(app, window);
    if (!tab) return;
    tab->open_playlist_popup();
    if (PlaylistSelectorBox* picker = tab->open_popup()) picker->ids().playlist_selector_box_list->select_with_touch(0);
}

// A logo as the partners reply carries it: a PNG in Base64.
std::string logo_base64(const QColor& color, const QString& text) {
    QImage logo(240, 160, QImage::Format_ARGB32);
    logo.fill(color);
    QPainter p(&logo);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.drawText(logo.rect(), Qt::AlignCenter, text);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// The partners screen over a list cached in this run (English partners and one Polish one).
void open_partners(MainApp& app, QWidget&) {
    Json partners = Json::object();
    const std::vector<std::tuple<const char*, QColor, const char*>> offers = {
        {"Drum Shop", QColor(0xC0, 0x39, 0x2B), "EN"}, {"Stage Gear", QColor(0x27, 0x74, 0xAE), "EN"},
        {"Sklep", QColor(0x1E, 0x84, 0x49), "PL"},      {"Sticks & Co", QColor(0x8E, 0x44, 0xAD), "EN"},
        {"Click Lab", QColor(0xD3, 0x54, 0x00), "EN"}};
    for (const auto& [name, color, lang] : offers)
        partners[name] = Json{{"langs", {lang}}, {"img", logo_base64(color, name)}, {"ext", "png"},
                              {"link", "https://partner.example/"}};
    app.partners_cached = partners;
    ScreenHelper::open("screen_partners");
}

// The account record of a logged-in user.
void log_in(MainApp& app) {
    UserQueries().update_token("anna.nowak", QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    app._init_online_account();
}

// The login popup with a user name typed; with errors, Log in pressed on empty fields.
void open_login(MainApp&, QWidget&, bool with_errors) {
    PopupLoginForm* form = open_login_popup("Online account");
    if (with_errors) {
        form->save_form();
        return;
    }
    form->username_input()->setText("anna.nowak");
    form->password_input()->setText("secret");
}

void open_account(MainApp& app, QWidget&) {
    log_in(app);
    open_online_account_popup();
}

// The backups screen with the account's list shown and one backup picked.
void open_backups(MainApp& app, QWidget&) {
    log_in(app);
    ScreenHelper::open("screen_backups");
    auto* screen = qobject_cast<ScreenBackups*>(ScreenHelper::opened_screen.data());
    if (!screen) return;
    screen->set_backups_list(Json{{"2024-03-01 18:30 (12 songs, 3 playlists)", "b3"},
                                  {"2024-02-14 09:05 (11 songs, 3 playlists)", "b2"},
                                  {"2024-01-20 21:47 (8 songs, 1 playlist)", "b1"}});
    if (screen->rows().size() > 1) screen->rows()[1]->set_as_selected();
}

// The waiting popup of a web request as the web client opens it, over the hub.
QObject* open_waiting_popup(MainApp& app) {
    return app.open_waiting_popup(nullptr);
}

// The same popup turned into the notice of an outcome (the server's text of a refused login).
void show_waiting_notice(MainApp& app, QWidget&) {
    if (auto* view = dynamic_cast<WaitingPopupView*>(open_waiting_popup(app)))
        view->show_outcome("The user name or the password is not correct, please try again", Trans::_("ok"));
}

// One page with every widget kind of the toolkit.
QImage shoot_gallery(QSize size) {
    MainApp app;
    app._init_colors();
    QWidget page;
    page.setStyleSheet("background: #101010;");
    page.resize(size);
    auto* column = new QVBoxLayout(&page);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolButton(Icon::back));
    header->addWidget(new ScreenTitle("Songs"), 1);
    column->addLayout(header);

    auto* controls = new QHBoxLayout;
    const QColor white = QColor::fromRgbF(1, 1, 1, 1), red = QColor::fromRgbF(1, 0, 0, 1);
    auto* lock = new SymbolLabelToggleButton({{Icon::lock, white}, {Icon::lock, red}}, "lock");
    lock->set_enabled(true);
    controls->addWidget(new SymbolLabelToggleButton({{Icon::play, white}, {Icon::pause, red}}, "play"));
    controls->addWidget(lock);
    controls->addWidget(new SymbolLabelButton(Icon::tap_tempo, "tap tempo"));
    controls->addWidget(new SymbolLabelMultiToggleButton({{Icon::star, white}, {Icon::star, red}}, "favorite"));
    auto* spacer = new Spacer;
    spacer->set_debug(true);
    controls->addWidget(spacer, 1);
    for (int strength : {3, 2, 1}) controls->addWidget(new PlaySoundButton(strength, "default"));
    controls->addWidget(new ViewButton);
    column->addLayout(controls);

    auto* actions = new QHBoxLayout;
    actions->addWidget(new ButtonRed("Cancel"));
    actions->addWidget(new ButtonYellow("Scan"));
    actions->addWidget(new ButtonGreen("OK"));
    auto* link = new HyperlinkLabel("[ref=url][u]Visit the website[/u][/ref]");
    link->setMinimumWidth(200);
    actions->addWidget(link);
    actions->addWidget(new ClickableImageBox("https://example.org", ""));
    column->addLayout(actions);

    auto* tiles = new QGridLayout;
    const std::vector<std::pair<QString, QString>> tile_icons = {
        {Icon::account, "Account"},     {Icon::preferences, "Preferences"}, {Icon::songs, "Songs"},
        {Icon::playlists, "Playlists"}, {Icon::sounds, "Sounds"},           {Icon::language, "Language"},
        {Icon::footswitch_tile, "Footswitch"}, {Icon::backups, "Backups"},  {Icon::partners, "Partners"},
        {Icon::help, "Help"}};
    for (size_t i = 0; i < tile_icons.size(); ++i)
        tiles->addWidget(new SettingsButton(tile_icons[i].first, tile_icons[i].second), 0, static_cast<int>(i));
    column->addLayout(tiles);

    auto* lists = new QHBoxLayout;
    std::vector<Json> rows;
    for (int i = 1; i <= 30; ++i)
        rows.push_back(Json{{"id", i}, {"name", "Song " + std::to_string(i)}, {"details", "120 bpm, 4/4"}});
    auto* detailed = new RVDetailedList;
    detailed->populate_table(rows);
    auto* selectable = new RVSelectableList;
    selectable->populate_table(rows);
    auto* radio = new RVRadioList;
    radio->populate_table(rows);
    lists->addWidget(detailed);
    lists->addWidget(selectable);
    lists->addWidget(radio);
    column->addLayout(lists, 1);

    auto* block = new IfBlock;
    block->add_widget(new Label("shown inside an IfBlock"));
    column->addWidget(block);

    page.show();
    wait_seconds(0.1);
    selectable->select_with_touch(2);
    selectable->select_with_touch(0);
    radio->select_with_touch(1);
    auto* confirm = new ConfirmBox("Delete?");
    confirm->open(&page);
    auto* errors = new ErrorsBox("Errors", Json{{"name", "required"}, {"song is used in", {"Gig", "Tour"}}});
    errors->open(radio);
    wait_seconds(0.3);
    return page.grab().toImage();
}

// A popup of the form toolkit on a page of the given size; what it is made of stands in its
// parts: the form (header, labels, inputs, drop-downs, action row), and the selectable rows.
struct FormPage : ActionWithDeleteRowHost {
    MainApp app;
    QWidget page;
    FormDropDownTrigger* count_to = nullptr;
    explicit FormPage(QSize size) {
        app._init_colors();
        // The page's own colour only: a style sheet would reach the inputs too.
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
        page.setPalette(palette);
        page.setAutoFillBackground(true);
        page.resize(size);
    }
    void dismiss() override {}
    void save_form() override {}
    void delete_me() override {}
    std::optional<long long> obj_idx() const override { return 7; }
    QImage shoot() {
        page.show();
        wait_seconds(0.3);
        return page.grab().toImage();
    }
};

// The song editor's shape: header, captions (one required) beside their inputs, a ticked check
// input, two drop-downs, the delete row.
void build_form(FormPage& f) {
    auto* column = new QVBoxLayout(&f.page);
    column->addWidget(new LabelFormHeader("Edit song"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto add = [&](const char* caption, QWidget* input, bool required = false) {
        auto* label = new FormLabel;
        label->bind_text(caption);
        label->set_required(required);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row++, 1);
    };
    auto* name = new FormTextInput("name");
    name->set_text("Gig 1 [live]");
    add("name", name, true);
    auto* tempo = new FormNumberInput("tempo_normal");
    tempo->set_text("120");
    add("normal", tempo, true);
    auto* cover = new FormCheckboxInput;
    cover->set_state("down");
    add("cover", cover);
    Json counts = Json::object();
    for (int i = 1; i <= 12; ++i) counts[std::to_string(i)] = i;
    f.count_to = new FormDropDownTrigger("count_to", counts, FormDropDownTrigger::Initial{"4", 4});
    add("count to", f.count_to);
    Json divisions = Json::object();
    for (const auto& [division, label] : MetronomeConst::ALLOWED_DIVISIONS()) divisions[label] = division;
    add("division", new FormDropDownTrigger("division", divisions, FormDropDownTrigger::Initial{"8", 8}));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(new ActionWithDeleteRow(&f));
}

QImage shoot_form(QSize size) {
    FormPage f(size);
    build_form(f);
    return f.shoot();
}

// The form with the count-to list open, by a tap on its trigger.
QImage shoot_form_dropdown(QSize size) {
    FormPage f(size);
    build_form(f);
    f.page.show();
    wait_seconds(0.1);
    f.count_to->dropdown()->open_for(f.count_to);
    return f.shoot();
}

// One-of-many rows: sound sets with preview buttons beside them (one marked), MIDI devices with
// and without an icon (the address in grey on a second line), and the two-button action row.
QImage shoot_select_rows(QSize size) {
    FormPage f(size);
    auto* column = new QVBoxLayout(&f.page);
    column->addWidget(new LabelFormHeader("Click sound"));
    auto* body = new QHBoxLayout;
    auto* sounds = new QWidget;
    auto* sound_grid = new QGridLayout(sounds);
    sound_grid->setSpacing(2);
    int row = 0;
    for (const char* set : {"default", "cowbell", "wood"}) {
        sound_grid->addWidget(new SelectRow(set, set, {.selected = QString(set) == "cowbell"}, sounds), row, 0);
        for (int strength : {1, 2, 3}) sound_grid->addWidget(new PlaySoundButton(strength, set, sounds), row, strength);
        ++row;
    }
    auto* devices = new QWidget;
    auto* device_column = new QVBoxLayout(devices);
    device_column->setSpacing(2);
    device_column->addWidget(new SelectRow("None", "None", {}, devices));
    device_column->addWidget(new SelectRow("Stomp\n[color=#666666]Stomp:Stomp MIDI 1 20:0[/color]", "a",
                                           {.selected = true, .icon = Icon::midi}, devices));
    device_column->addWidget(new SelectRow("USB pedal\n[color=#666666]hw:2,0,0[/color]", "b", {}, devices));
    body->addWidget(sounds, 3);
    body->addWidget(devices, 2);
    column->addLayout(body);
    column->addStretch(1);
    column->addWidget(new ActionRow(&f, {.save_button_text = "Log in"}));
    return f.shoot();
}

// A small library: songs of every kind (a favourite among them, never listed) and three playlists.
void fill_library() {
    const SongQueries songs;
    const char* names[] = {"Autumn Leaves", "black hole sun", "Blue in Green", "Cantaloupe Island",
                           "Dancing Queen", "Englishman in New York", "Fly Me to the Moon", "Get Lucky",
                           "Hallelujah", "Isn't She Lovely", "Jolene", "Kind of Blue"};
    std::vector<qint64> ids;
    int i = 0;
    for (const char* name : names) {
        const int count = 2 + i % 6;
        Json pattern = Json::array({2});
        for (int k = 1; k < count; ++k) pattern.push_back(k % 3 == 0 ? 3 : 1);
        ids.push_back(*songs
                           .create_song(Json{{"name", name}, {"is_cover", i % 3 != 0}, {"tempo_normal", 80 + 9 * i},
                                             {"tempo_concert", 84 + 9 * i}, {"count_to", count},
                                             {"division", std::vector<int>{4, 8, 3, 12, 16, 6}[static_cast<size_t>(i % 6)]},
                                             {"click_order", pattern}})
                           .id);
        ++i;
    }
    Json favourite{{"name", "120\n[2, 1, 1, 1]"}, {"tempo_normal", 120}, {"tempo_concert", 120}, {"count_to", 4},
                   {"click_order", {2, 1, 1, 1}}};
    songs.create_favorites(favourite);
    const PlaylistQueries playlists;
    playlists.create_playlist(Json{{"name", "Saturday gig"},
                                   {"song_order", {ids[4], ids[0], ids[7], ids[2], ids[9], ids[0], ids[11], ids[5]}}});
    playlists.create_playlist(Json{{"name", "rehearsal"}, {"song_order", {ids[1], ids[3]}}});
    playlists.create_playlist(Json{{"name", "Wedding, long set"}, {"song_order", Json(ids)}});
}

// A list screen of the library, opened by its name as the settings tab opens it.
Arrange open_list_screen(const char* name) {
    return [name](MainApp&, QWidget&) {
        fill_library();
        ScreenHelper::open(name);
        wait_seconds(0.5);
    };
}

// The song editor of a stored song (or a new one), opened from the song list as a view button does.
PopupSongForm* open_song_editor(const char* song) {
    fill_library();
    ScreenHelper::open("screen_song_list");
    wait_seconds(0.5);
    QWidget* screen = ScreenHelper::opened_screen;
    Json data = Json::object();
    if (song) data = SongQueries().get_song_by_name(song)->as_dict();
    auto* popup = new PopupSongForm(screen, data, song ? "Edit song" : "Add song");
    popup->open();
    wait_seconds(0.1);
    return popup;
}

PopupPlaylistForm* open_playlist_editor(const char* playlist) {
    fill_library();
    ScreenHelper::open("screen_playlist_list");
    wait_seconds(0.5);
    Json data = Json::object();
    if (playlist) data = PlaylistQueries().get_playlist_by_name(playlist)->as_dict();
    auto* popup = new PopupPlaylistForm(ScreenHelper::opened_screen, data, playlist ? "Edit playlist" : "Add playlist");
    popup->open();
    wait_seconds(0.1);
    return popup;
}

// A text input of a popup focused: on the kiosk (QT_IM_MODULE=qtvirtualkeyboard) the keyboard comes up.
void focus_for_keyboard(QWidget* input, const QString& text) {
    input->window()->activateWindow();
    wait_seconds(0.3);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->setText(text);
    input->setFocus(Qt::OtherFocusReason);
    QGuiApplication::inputMethod()->show();
    wait_seconds(1.5);
}

struct ScreenShot {
    const char* name;
    std::function<QImage(QSize)> shoot;
    std::vector<QSize> sizes = kScreenSizes;
};

// The mapping popup over the hub: a footswitch connected, two functions on one note, one on a
// controller, "Minus" chosen and capturing.
void open_midi_mapping(MainApp& app, QWidget& window) {
    app.footswitch_settings["midi_mapping"] = Json{{"f_play", 60}, {"f_minus", 60}, {"f_plus", 135}, {"f_tap_tempo", 62}};
    if (auto* indicator = dynamic_cast<FootswitchIndicator*>(app.footswitch_button.data())) indicator->set_connected(true);
    auto* popup = new PopupMidiMapping(&window, "Footswitch mapping");
    popup->open();
    popup->function_buttons()[1]->set_state("down");
    popup->set_current_function("f_minus");
    popup->capture_button()->set_state("down");
}

// A driver that lists two MIDI devices and opens nothing.
class ListedDevicesDriver : public FootswitchBase {
public:
    ListedDevicesDriver() : FootswitchBase("PICTURE") {}
    void start() override {}

protected:
    std::vector<DeviceRecord> _discover_devices() override {
        return {{"FS-1 Pedal", "FS-1 Pedal:FS-1 Pedal MIDI 1 20:0", "MIDI"},
                {"Midi Through", "Midi Through:Midi Through Port-0 14:0", "MIDI"}};
    }
    void _close_connection() override {}
};

// The footswitch screen with the stored pedal found among two devices.
void open_footswitch_configuration(MainApp& app, QWidget&) {
    app.footswitch = std::make_shared<ListedDevicesDriver>();
    app.footswitch_settings = Json{{"label", "FS-1 Pedal"}, {"connection", "MIDI"},
                                   {"address", "FS-1 Pedal:FS-1 Pedal MIDI 1 20:0"}};
    ScreenHelper::open("screen_footswitch_configuration");
}

const std::vector<ScreenShot>& screens() {
    static const std::vector<ScreenShot> list = {
        {"hub", [](QSize s) { return shoot_program(s); }},
        {"metronome_playing", [](QSize s) { return shoot_program(s, play_metronome); }},
        // The widest metre and subdivision texts: twelve beats, sixteenths.
        {"metronome_twelve", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget&) {
                 if (auto* tab = dynamic_cast<MetronomeTabbedPanelItem*>(app.current_tab())) {
                     for (int beat = 4; beat < 12; ++beat) tab->more_count();
                     tab->set_division(16);
                 }
             });
         }},
        {"concert", [](QSize s) { return shoot_program(s, [](MainApp& a, QWidget& w) { show_concert(a, w); }); }},
        {"concert_playing", [](QSize s) { return shoot_program(s, play_concert, {}, false, blink_concert_dot); }},
        {"concert_picker", [](QSize s) { return shoot_program(s, pick_playlist); }},
        {"concert_adjust", [](QSize s) { return shoot_program(s, adjust_concert_song); }},
        // A start that fails: a text file where the database should be.
        {"startup_failure", [](QSize s) { return shoot_program(s, {}, "These are my notes.\n"); }},
        // A start that fails for want of the click module: a long reason.
        {"startup_failure_module", [](QSize s) {
             QTemporaryDir empty;
             ClickerModules::ScopedFolder folder(empty.path());
             return shoot_program(s);
         }},
        // A journal beside the database at the start: played back, it empties the file (the copies
        // kept before are named over the hub) or cuts it down to two pages (named in the window of
        // the damaged file).
        {"journal_played_back", [](QSize s) { return shoot_program(s, {}, ten_page_database(), false, {}, journal_header(0)); }},
        {"journal_damaged", [](QSize s) { return shoot_program(s, {}, ten_page_database(), false, {}, journal_header(2)); }},
        {"partners", [](QSize s) { return shoot_program(s, open_partners); }},
        {"backups", [](QSize s) { return shoot_program(s, open_backups); }},
        {"login", [](QSize s) { return shoot_program(s, [](MainApp& a, QWidget& w) { open_login(a, w, false); }); }},
        {"login_errors", [](QSize s) { return shoot_program(s, [](MainApp& a, QWidget& w) { open_login(a, w, true); }); }},
        {"online_account", [](QSize s) { return shoot_program(s, open_account); }},
        {"settings", [](QSize s) { return shoot_program(s, open_from_settings()); }},
        // The longer German captions.
        {"settings_de", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget& window) {
                 app._init_translations("DE");
                 open_from_settings()(app, window);
             });
         }},
        // A walk through the tiles: what each one opens (the tab itself while its screen is not there).
        {"tile_account", [](QSize s) { return shoot_program(s, press_settings_tile("account")); }},
        {"tile_preferences", [](QSize s) { return shoot_program(s, press_settings_tile("preferences")); }},
        {"tile_songs", [](QSize s) { return shoot_program(s, press_settings_tile("songs")); }},
        {"tile_playlists", [](QSize s) { return shoot_program(s, press_settings_tile("playlists")); }},
        {"tile_sounds", [](QSize s) { return shoot_program(s, press_settings_tile("sounds")); }},
        {"tile_language", [](QSize s) { return shoot_program(s, press_settings_tile("language")); }},
        {"tile_footswitch", [](QSize s) { return shoot_program(s, press_settings_tile("footswitch")); }},
        {"tile_backups", [](QSize s) { return shoot_program(s, press_settings_tile("backups")); }},
        {"tile_partners", [](QSize s) { return shoot_program(s, press_settings_tile("partners")); }},
        {"tile_help", [](QSize s) { return shoot_program(s, press_settings_tile("help/info")); }},
        // The about screen on its longest page.
        {"about_page3", [](QSize s) {
             return shoot_program(s, open_from_settings("screen_about", [](QWidget& screen) {
                                      if (auto* next = screen.findChild<QAbstractButton*>("about_next")) {
                                          next->click();
                                          next->click();
                                      }
                                  }));
         }},
        {"platform", [](QSize s) { return shoot_program(s, open_from_settings("screen_platform")); }},
        // A link pressed where no browser opens it (the kiosk): the box that tells the address.
        {"link_not_opened", [](QSize s) {
             return shoot_program(s, open_from_settings("screen_about", [](QWidget& screen) {
                                      ScopedRecordingPlatform no_browser;
                                      no_browser.opens_urls = false;
                                      if (auto* about = qobject_cast<ScreenAbout*>(&screen))
                                          about->report_link()->on_ref_press("url");
                                  }));
         }},
        // The two guarded tiles with a user logged in.
        {"tile_account_logged_in", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget& window) {
                 log_in(app);
                 press_settings_tile("account")(app, window);
             });
         }},
        {"tile_backups_logged_in", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget& window) {
                 log_in(app);
                 press_settings_tile("backups")(app, window);
             });
         }},
        // The guard of the online account while nobody is logged in.
        {"not_logged_in", [](QSize s) { return shoot_program(s, [](MainApp& app, QWidget&) { app.show_not_logged_in(); }); }},
        {"waiting_popup", [](QSize s) { return shoot_program(s, [](MainApp& app, QWidget&) { open_waiting_popup(app); }); }},
        {"waiting_popup_notice", [](QSize s) { return shoot_program(s, show_waiting_notice); }},
        {"footswitch_configuration", [](QSize s) { return shoot_program(s, open_footswitch_configuration); }},
        {"midi_mapping", [](QSize s) { return shoot_program(s, open_midi_mapping); }},
        {"gallery", shoot_gallery, {{1000, 720}}},
        {"forms", shoot_form},
        {"forms_dropdown", shoot_form_dropdown},
        {"forms_select_rows", shoot_select_rows},
        {"song_list", [](QSize s) { return shoot_program(s, open_list_screen("screen_song_list")); }},
        {"playlist_list", [](QSize s) { return shoot_program(s, open_list_screen("screen_playlist_list")); }},
        {"song_editor", [](QSize s) { return shoot_program(s, [](MainApp&, QWidget&) { open_song_editor("Get Lucky"); }); }},
        // The longest captions of the three languages.
        {"song_editor_de", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget&) {
                 app._init_translations("DE");
                 reset_all_labels();
                 open_song_editor("Get Lucky");
             });
         }},
        {"song_editor_new_errors", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) { open_song_editor(nullptr)->save_form(); });
         }},
        {"song_editor_count_to", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) {
                 PopupSongForm* popup = open_song_editor("Jolene");
                 popup->count_to_selector()->dropdown()->open_for(popup->count_to_selector());
             });
         }},
        {"song_editor_overwrite", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) { open_song_editor("Hallelujah")->save_form(); });
         }},
        {"song_editor_used_in", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) { open_song_editor("Autumn Leaves")->delete_me(true); });
         }},
        {"song_quick_edit", [](QSize s) {
             return shoot_program(s, [](MainApp& app, QWidget&) {
                 fill_library();
                 PopupSongQuickEditForm::open_for(app.current_tab(), *SongQueries().get_song_by_name("Dancing Queen")->id);
             });
         }},
        {"playlist_editor", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) {
                 PopupPlaylistForm* popup = open_playlist_editor("Saturday gig");
                 popup->_toggle_edit_mode();
                 popup->swap_songs_order(2);
             });
         }},
        {"playlist_editor_new", [](QSize s) { return shoot_program(s, [](MainApp&, QWidget&) { open_playlist_editor(nullptr); }); }},
        {"playlist_chooser", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) {
                 PopupPlaylistForm* popup = open_playlist_editor("rehearsal");
                 popup->open_add_song_popup();
                 wait_seconds(0.1);
                 auto* chooser = popup->findChild<SongsSelectorBox*>();
                 chooser->song_selector_box_list()->select_with_touch(3);
                 chooser->song_selector_box_list()->select_with_touch(1);
             });
         }},
        // The kiosk with its on-screen keyboard up: run under xvfb-run with QT_IM_MODULE=qtvirtualkeyboard.
        {"song_editor_keyboard", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) {
                 focus_for_keyboard(open_song_editor("Get Lucky")->name_input(), "Get Lucky");
             }, {}, true);
         }, {{480, 320}}},
        {"playlist_editor_keyboard", [](QSize s) {
             return shoot_program(s, [](MainApp&, QWidget&) {
                 focus_for_keyboard(open_playlist_editor("rehearsal")->name_input(), "rehearsal");
             }, {}, true);
         }, {{480, 320}}},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    Application qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.front().startsWith('-')) {
        QString names;
        for (const ScreenShot& s : screens()) names += QString(" ") + s.name;
        print_warning("usage: rvx_screenshots OUTDIR [SCREEN...]; screens:" + names.toStdString());
        return 2;
    }
    const QString out = QDir(args.front()).absolutePath();
    const QStringList wanted = args.mid(1);
    for (const QString& name : wanted) {
        bool known = false;
        for (const ScreenShot& s : screens()) known = known || name == s.name;
        if (!known) {
            print_warning("no screen " + name.toStdString());
            return 2;
        }
    }
    QDir().mkpath(out);
    // Resources, catalogues and the click module are found from the program's folder, as the
    // program finds them.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    int status = 0;
    for (const ScreenShot& screen : screens()) {
        if (!wanted.isEmpty() && !wanted.contains(screen.name)) continue;
        for (QSize size : screen.sizes) {
            const QString file = QString("%1/%2_%3x%4.png").arg(out, screen.name).arg(size.width()).arg(size.height());
            const QImage image = screen.shoot(size);
            if (!image.isNull() && image.save(file)) {
                print_line(file.toStdString());
            } else {
                print_warning("cannot write " + file.toStdString());
                status = 1;
            }
        }
    }
    return status;
}
