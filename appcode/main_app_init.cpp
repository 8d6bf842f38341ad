// The application shell: the program above MainApp (its AppShell): the database, the screens, the
// root window with its boxes and lock overlay, and the window of a failed start.
#include "appcode/main_app_init.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QPointer>
#include <exception>
#include <optional>

#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/models.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/user.h"
#include "appcode/utils/app_shell.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/file_tools.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/sound_player.h"
#include "appcode/utils/startup.h"
#include "appcode/utils/window_icon.h"
#include "appcode/views/concert/concert_tab.h"
#include "appcode/views/hub.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/about_screen.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/views/screens/platform_screen.h"
#include "appcode/views/screens/preferences_screen.h"
#include "appcode/views/screens/screen_backups.h"
#include "appcode/views/screens/screen_footswitch_configuration.h"
#include "appcode/views/screens/screen_partners.h"
#include "appcode/views/settings/settings_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/screen_lock.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "translations/kv_translations.h"

namespace rvx {

namespace {
// RVX_QUIT_AFTER_FIRST_FRAME: the window closes itself once its first frame is painted (the
// start-up benchmark measures the time to it; the tests of a failed start end the program with it).
void close_after_first_frame_if_asked(QWidget* window) {
    if (qEnvironmentVariableIsSet("RVX_QUIT_AFTER_FIRST_FRAME"))
        after_first_frame(window, [window = QPointer<QWidget>(window)] {
            if (window) window->close();
        });
}

// The sound previews' player: reads the sample file and starts it on the application's sound
// player, which is made on the first preview (no output is opened for a program that plays none).
// Without an output a preview says so, as a click that cannot play does; a file that cannot be read
// leaves it silent.
PlaySoundButton::SamplePlayer preview_player() {
    constexpr int kPreview = 0;
    return [player = std::shared_ptr<SoundPlayer>()](const QString& path) mutable {
        std::vector<float> samples;
        try {
            samples = RytmoClickerBase::read_samples(path.toStdString());
        } catch (const std::exception& e) {
            debug_print(e.what());
            return false;
        }
        if (!player) player = make_sound_player();
        if (!player->has_output()) {
            RytmoClickerBase::show_output_error();
            return false;
        }
        player->load(kPreview, std::move(samples));
        player->play(kPreview);
        return true;
    };
}

// The root window: the screen manager fills it; closing it asks the application first.
class RootWindow : public QWidget {
public:
    explicit RootWindow(MainApp* app) : app_(app) {
        setObjectName("main_root");
        close_after_first_frame_if_asked(this);
    }
protected:
    void closeEvent(QCloseEvent* event) override {
        if (app_->on_request_close()) event->ignore();
        else event->accept();
    }
    void resizeEvent(QResizeEvent*) override {
        if (app_->sm) app_->sm->setGeometry(rect());
    }
private:
    MainApp* app_;
    ScopedSamplePlayer previews_{preview_player()};  // the previews sound while the window exists
};

// The error box of a failed start. Its panel takes the whole window but a margin, and a reason
// that still does not fit (paths, the loader's text, the copies kept before a recovery, on the
// kiosk's small screen) is set in smaller type until it does.
class StartupFailureBox : public ErrorsBoxMainScreen {
public:
    using ErrorsBoxMainScreen::ErrorsBoxMainScreen;

protected:
    void layout_content() override {
        const int margin = static_cast<int>(dp(8));
        QWidget* panel = content();
        if (!panel) return;
        panel->setGeometry(rect().adjusted(margin, margin, -margin, -margin));
        if (panel->layout()) panel->layout()->activate();
        message_label()->fit_font_size(dp(15), dp(10));
    }
};

// What a failed start shows, and what it offers besides closing.
struct StartupFailure {
    QString reason;
    Json paths = Json::object();    // caption -> the file or folder concerned, listed under the reason
    bool damaged_database = false;  // the database file can be set aside for an empty one
};

// The companions of the database file that SQLite plays back over it when it next opens it.
const QStringList kJournalSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal")};

// Whether SQLite plays the companion back: an empty file holds nothing, and a rollback journal
// whose first byte is zero is no hot journal. SQLite leaves such files in place, so they would be
// copied again at every start.
bool is_played_back(const QString& path, const QString& suffix) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.exists();  // unreadable: copying it will say so
    char first = 0;
    if (!file.getChar(&first)) return false;
    return suffix != QLatin1String("-journal") || first != 0;
}

// A journal beside the database at the start is what a write cut off mid-way leaves (SQLite removes
// it at every commit), and the first statement plays it back over the file: a damaged or foreign
// one can truncate or rewrite the library. So before that the file and its journal are copied aside
// as they are; the copies' paths (none without a journal). Throws SetAsideError when they cannot be
// made, and the start stops before anything is played back.
QStringList copy_aside_before_recovery() {
    const QString file = database_path();
    if (!QFileInfo(file).isFile()) return {};
    QStringList journals;
    for (const QString& suffix : kJournalSuffixes)
        if (QFileInfo::exists(file + suffix) && is_played_back(file + suffix, suffix)) journals << suffix;
    if (journals.isEmpty()) return {};
    const QString copy = copy_file_aside(file, QStringLiteral("before-recovery"), QDateTime::currentDateTime(), journals);
    QStringList copies{QDir::toNativeSeparators(copy)};
    for (const QString& suffix : journals) copies << QDir::toNativeSeparators(copy + suffix);
    print_line("journal found beside the database; the files as they were are kept as " +
               copies.join(", ").toStdString());
    return copies;
}

// The names of files that lie beside the database, for the small screens: the database file's
// own path is shown (or printed) beside them.
QString file_names(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    return names.join(", ");
}

// The reason of a failed start; a database that is damaged names its file, one that cannot be
// opened (a folder that cannot be written) its folder. copies: the files kept before a journal was
// played back, named for every failure.
StartupFailure describe_failure(const std::exception& error, const QStringList& copies) {
    StartupFailure failure{QString::fromUtf8(error.what())};
    if (!copies.isEmpty()) failure.paths[Trans::_("Kept before recovery").toStdString()] = file_names(copies).toStdString();
    const QString file = database_path();
    if (const auto* aside = dynamic_cast<const SetAsideError*>(&error); aside && !file.isEmpty()) {
        failure.reason = Trans::_("The database and its journal could not be copied before recovery") + ": " +
                         aside->reason();
        failure.paths[Trans::_("Database file").toStdString()] = QDir::toNativeSeparators(file).toStdString();
        return failure;
    }
    const auto* db_error = dynamic_cast<const DatabaseError*>(&error);
    if (!db_error || file.isEmpty()) return failure;
    switch (db_error->sqlite_code()) {
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            if (QFileInfo(file).isFile()) {
                failure.paths[Trans::_("Database file").toStdString()] = QDir::toNativeSeparators(file).toStdString();
                failure.damaged_database = true;
            }
            break;
        case 14:  // SQLITE_CANTOPEN
            failure.paths[Trans::_("Data folder").toStdString()] =
                QDir::toNativeSeparators(QFileInfo(file).absolutePath()).toStdString();
            break;
        default:
            break;
    }
    return failure;
}

// Moves the damaged database file, with its journal, aside under a new name beside it, so the next
// start makes a new one; the reason when it cannot be moved (nothing is changed then).
std::optional<StartupFailure> set_aside_damaged_database() {
    const QString file = database_path();
    close_database_connection();
    try {
        const QString aside = set_file_aside(file, QStringLiteral("damaged"), QDateTime::currentDateTime(),
                                             {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")});
        print_line("damaged database set aside as " + aside.toStdString());
        return std::nullopt;
    } catch (const SetAsideError& e) {
        print_warning(e.what());
        StartupFailure failure{Trans::_("The damaged file could not be set aside") + ": " + e.reason()};
        failure.paths[Trans::_("Database file").toStdString()] = QDir::toNativeSeparators(file).toStdString();
        return failure;
    }
}

// The window of a start that failed: the reason in the application's error box over a bare window
// of the device's size. Closing (the box's OK, or closing the window) ends it; for a damaged
// database the box also offers "Start empty", which set_aside_chosen() then reports.
class StartupFailureWindow : public QWidget {
public:
    StartupFailureWindow(MainApp& app, const StartupFailure& failure) {
        setObjectName("startup_failure");
        setWindowTitle(app.title);
        if (!app.icon.isEmpty()) setWindowIcon(window_icon(app.icon));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
        setPalette(pal);
        Json errors = Json::object();
        errors[""] = failure.reason.toStdString();
        for (const auto& [caption, path] : failure.paths.items()) errors[caption] = path;
        if (failure.damaged_database)
            errors[Trans::_("Start empty").toStdString()] =
                Trans::_("the damaged file is kept beside it under a new name, and the program starts with an "
                         "empty library")
                    .toStdString();
        auto* box = new StartupFailureBox(Trans::_("Errors"), errors, this);
        if (failure.damaged_database) {
            box->set_ok_text(Trans::_("Close"));
            Button* start = box->add_answer(new Button(Trans::_("Start empty")), [this] { set_aside_ = true; },
                                            PromptBox::Acts::on_release, box->button_row());
            start->setObjectName("startup_failure_start_empty");
        }
        box->open(this);
        connect(box, &Overlay::dismissed, this, &QWidget::close);
        close_after_first_frame_if_asked(this);
    }
    // Shows the window and returns once it has closed.
    void exec() {
        show();
        loop_.exec();
    }
    bool set_aside_chosen() const { return set_aside_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        loop_.quit();
    }

private:
    QEventLoop loop_;
    bool set_aside_ = false;
};
// The hub's tabs in panel order: metronome, concert, settings.
std::vector<HubScreen::TabSpec> default_hub_tabs() {
    return {
        {Icon::play, "Metronome", [] { return new MetronomeTabbedPanelItem(); }},
        {Icon::concert, "Concert", [] { return new ConcertTabbedPanelItem(); }},
        {Icon::settings, "Settings", [] { return new SettingsTabbedPanelItem(); }},
    };
}

// The secondary screens, by the names they are opened with.
void register_screens() {
    ScreenHelper::register_screen<ScreenPreferences>();
    ScreenHelper::register_screen<ScreenPlatform>();
    ScreenHelper::register_screen<ScreenAbout>();
    ScreenHelper::register_screen<ScreenPartners>();
    ScreenHelper::register_screen<ScreenBackups>();
    LibraryListScreen::register_screen(LibraryList::songs);
    LibraryListScreen::register_screen(LibraryList::playlists);
    ScreenHelper::register_screen<ScreenFootswitchConfiguration>();
}

// The whole program above one MainApp.
class ApplicationShell final : public AppShell {
public:
    explicit ApplicationShell(MainApp& app) : app_(app) {}

    void prepare_fonts() override { rvx::prepare_fonts(); }
    QString open_database() override;
    Json get_setting(const std::string& field) const override { return app_.queries_settings->get_setting(field); }
    std::shared_ptr<User> load_account() const override { return UserQueries().get_data(); }
    bool is_user_logged_in() const override { return app_.user_data && app_.user_data->logged_in(); }
    void init_screens() override;
    Window make_root_window() override;
    void show_screen_lock(bool locked) override;
    bool answer_startup_failure(std::exception_ptr error, const std::function<void(QWidget&)>& prepare_window) override;

private:
    MainApp& app_;
    QStringList journal_copies_;  // what this start kept before a journal was played back
};

QString ApplicationShell::open_database() {
    if (app_.user_data_dir.isEmpty()) app_.user_data_dir = rvx::user_data_dir();
    QDir().mkpath(app_.user_data_dir);
    initialize_connection_to_db(app_.user_data_dir);
    journal_copies_.clear();  // and so it stays when the copies cannot be made
    journal_copies_ = copy_aside_before_recovery();
    // A damaged page that the start would not read fails here, before the first screen, rather
    // than when a list reads it.
    check_database_file();
    app_.queries_settings = std::make_shared<SettingQueries>();
    app_.queries_settings->init_if_empty();
    validate_database();
    app_.queries_settings->fix_if_needed();
    app_.settings = app_.queries_settings->load_settings();
    // The journal may have been right (a save cut off) or not (it emptied the library): the user
    // learns what was undone and where the files as they were are.
    if (journal_copies_.isEmpty()) return {};
    return Trans::_("A write was cut off and has been undone at the start. The database and its journal as they "
                    "were are kept beside it") +
           ": " + file_names(journal_copies_);
}

void ApplicationShell::init_screens() {
    register_screens();
    auto* manager = new ScreenManager();
    app_.sm = manager;
    manager->add_widget(new HubScreen("hub", default_hub_tabs()));
}

AppShell::Window ApplicationShell::make_root_window() {
    auto* sm_widget = qobject_cast<ScreenManager*>(app_.sm.data());
    sm_widget->set_current("hub");
    auto* root = new RootWindow(&app_);
    root->setWindowTitle(app_.title);
    if (!app_.icon.isEmpty()) root->setWindowIcon(window_icon(app_.icon));
    sm_widget->setParent(root);
    sm_widget->setGeometry(root->rect());
    return {root, error_box_over(root), not_logged_in_box_over(root), login_popup_over(root), waiting_popup_over(root)};
}

void ApplicationShell::show_screen_lock(bool locked) {
    if (!locked) {
        if (auto* lock = qobject_cast<ScreenLock*>(app_.pop.data())) lock->dismiss();
        return;
    }
    if (!app_.main_root) return;
    auto* lock = new ScreenLock(app_.main_root);
    app_.pop = lock;
    lock->open();
}

bool ApplicationShell::answer_startup_failure(std::exception_ptr error,
                                              const std::function<void(QWidget&)>& prepare_window) {
    std::optional<StartupFailure> failure;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        failure = describe_failure(e, journal_copies_);
    }
    while (failure) {
        StartupFailureWindow window(app_, *failure);
        if (prepare_window) prepare_window(window);
        app_.main_root = &window;  // a close request (SIGTERM, SIGINT) closes it too
        window.exec();
        if (!window.set_aside_chosen()) return false;
        failure = set_aside_damaged_database();
    }
    return true;
}

}  // namespace

void install_application_shell(MainApp& app) {
    // The ids the widgets read, handed to the translation runtime before any language is switched.
    Trans::kv_translations = kv_translation_ids();
    app.install_shell(std::make_unique<ApplicationShell>(app));
}

}  // namespace rvx
