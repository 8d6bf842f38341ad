// A start that fails (a damaged database, a folder that cannot be written, a missing click module)
// prints its reason on standard error, shows it in a window of the device's size and ends with
// status 1 once that window is closed; the file is left as it was. A damaged database can instead
// be set aside (renamed beside itself, never overwritten) for a new one, and the program starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <csignal>
#include <optional>
#include <functional>
#include <random>
#include <cstring>
#include <QSqlError>
#include <QtEndian>

#include "appcode/main_app_init.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/main_app.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray random_bytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

const QByteArray kNotes = "These are my notes.\nNot a database.\n";

// ---- the window, in this process ---------------------------------------------------------------

// What the window of a failed start showed, and how the start ended.
struct FailedStart {
    int status = 0;
    QSize window;
    QString title, message;
    bool ok_visible = false;
    QRect panel, ok;          // in window coordinates
    std::vector<QString> answers;  // the captions of the answer buttons, in order
    bool answers_in_panel = false;
    bool message_fits = false;  // the wrapped reason needs no more height than its label has
    int failure_windows = 0;
    bool hub_shown = false;     // the start went on to the program's own window
    std::vector<QString> notices;  // the error boxes over it by then
    bool window_gone = false;
};

// Runs the application whose start fails (how: set up before), at size; end(window, box) is
// called once each failure window is on show. The program's own window, should the start get
// there, is closed at once.
FailedStart run_failing_start(QSize size, const QString& user_dir,
                              const std::function<void(QWidget&, ErrorsBox&)>& end) {
    FailedStart r;
    MainApp app;
    install_application_shell(app);
    app.device = "linux";
    app.user_data_dir = user_dir;
    QPointer<QWidget> shown;
    r.status = app.run([&](QWidget& window) {
        window.resize(size);
        shown = &window;
        Clock::instance().schedule_once(
            [&] {
                if (window.objectName() == "main_root") {
                    r.hub_shown = true;
                    for (ErrorsBox* notice : window.findChildren<ErrorsBox*>()) r.notices.push_back(notice->message());
                    window.close();
                    return;
                }
                auto* box = window.findChild<ErrorsBox*>();
                if (!box) {
                    window.close();
                    return;
                }
                ++r.failure_windows;
                r.window = window.size();
                r.title = box->text();
                r.message = box->message();
                r.ok_visible = box->ok_button()->isVisible();
                r.ok = QRect(box->ok_button()->mapTo(&window, QPoint(0, 0)), box->ok_button()->size());
                QWidget* panel = box->content();
                r.panel = QRect(panel->mapTo(&window, QPoint(0, 0)), panel->size());
                r.answers.clear();
                r.answers_in_panel = true;
                for (Button* b : box->answer_buttons()) {
                    r.answers.push_back(b->text());
                    r.answers_in_panel = r.answers_in_panel && b->isVisible() &&
                                         r.panel.contains(QRect(b->mapTo(&window, QPoint(0, 0)), b->size()));
                }
                Label* label = box->message_label();
                r.message_fits = label->heightForWidth(label->width()) <= label->height();
                end(window, *box);
            },
            0.05, &window);
    });
    r.window_gone = shown.isNull();
    return r;
}

// The answer button captioned caption of box.
Button* answer(ErrorsBox& box, const QString& caption) {
    for (Button* b : box.answer_buttons())
        if (b->text() == caption) return b;
    return nullptr;
}

// The files of folder whose names start with prefix, sorted.
QStringList files_starting(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + "*"}, QDir::Files, QDir::Name);
}

// A new folder of the sandbox named name, for one start's files.
QString made_folder(const QString& name) {
    const QString dir = test::sandbox_dir() + "/" + name;
    QDir().mkpath(dir);
    return dir;
}

using test::ReadOnlyFolder;

enum class Cause { damaged_database, folder_is_a_file, missing_module };

struct WindowCase {
    const char* name;
    QSize size;
    Cause cause;
    const char* reason;   // the start of the reason
    std::vector<QString> answers;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class StartupFailureWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(StartupFailureWindow, ShowsTheReasonUntilClosedThenEndsWithStatusOne) {
    const WindowCase& c = GetParam();
    const QString base = test::sandbox_dir() + "/window-" + c.name;
    QDir().mkpath(base);
    const QString dir = c.cause == Cause::folder_is_a_file ? base + "/main" : base;
    const QString db = dir + "/rytmovex.db";
    QTemporaryDir no_modules;
    std::optional<ClickerModules::ScopedFolder> folder;
    if (c.cause == Cause::missing_module) folder.emplace(no_modules.path());
    if (c.cause == Cause::damaged_database) {
        ASSERT_TRUE(write_file(db, kNotes));
    }
    if (c.cause == Cause::folder_is_a_file) {
        ASSERT_TRUE(write_file(dir, kNotes));
    }
    test::StderrCapture err;
    const FailedStart r = run_failing_start(c.size, dir, [](QWidget&, ErrorsBox& box) {
        QTest::mousePress(box.ok_button(), Qt::LeftButton);  // a touch-down on its first answer closes the box
    });
    const std::string printed = err.text();
    folder.reset();

    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.window_gone);
    EXPECT_EQ(r.failure_windows, 1);
    EXPECT_FALSE(r.hub_shown);
    EXPECT_NE(printed.find(std::string(c.reason)), std::string::npos) << printed;  // the line stays
    EXPECT_EQ(r.window, c.size);
    EXPECT_EQ(r.title, "Errors");
    EXPECT_TRUE(r.message.startsWith(QString(" - ") + c.reason)) << r.message.toStdString();
    EXPECT_TRUE(r.message_fits) << r.message.toStdString();
    EXPECT_TRUE(QRect(QPoint(0, 0), c.size).contains(r.panel)) << c.name;
    EXPECT_TRUE(r.panel.contains(r.ok)) << c.name;
    EXPECT_TRUE(r.ok_visible);
    EXPECT_EQ(r.answers, c.answers);
    EXPECT_TRUE(r.answers_in_panel);
    switch (c.cause) {
        case Cause::damaged_database:  // names the file; closing leaves it as it was
            EXPECT_TRUE(r.message.contains("Database file - " + db)) << r.message.toStdString();
            EXPECT_EQ(read_file(db), kNotes);
            EXPECT_EQ(files_starting(dir, "rytmovex.db"), QStringList{"rytmovex.db"});
            break;
        case Cause::folder_is_a_file:  // names the folder
            EXPECT_TRUE(r.message.contains("Data folder - " + dir)) << r.message.toStdString();
            EXPECT_EQ(read_file(dir), kNotes);
            break;
        case Cause::missing_module:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartupFailureWindow,
    ::testing::Values(
        WindowCase{"desktop_damaged_database", {800, 360}, Cause::damaged_database, "file is not a database",
                   {"Close", "Start empty"}},
        WindowCase{"kiosk_damaged_database", {480, 320}, Cause::damaged_database, "file is not a database",
                   {"Close", "Start empty"}},
        WindowCase{"desktop_folder_is_a_file", {800, 360}, Cause::folder_is_a_file, "unable to open database file",
                   {"OK"}},
        WindowCase{"kiosk_folder_is_a_file", {480, 320}, Cause::folder_is_a_file, "unable to open database file",
                   {"OK"}},
        WindowCase{"desktop_missing_module", {800, 360}, Cause::missing_module, "Cannot load library", {"OK"}},
        WindowCase{"kiosk_missing_module", {480, 320}, Cause::missing_module, "Cannot load library", {"OK"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A real database made by a start of the program in this process, in folder.
void make_real_database(const QString& folder) {
    ClickerModules::ScopedFolder modules(RVX_FAKE_CLICKER_DIR);
    const FailedStart first = run_failing_start({800, 360}, folder, [](QWidget& w, ErrorsBox&) { w.close(); });
    ASSERT_TRUE(first.hub_shown);
    ASSERT_EQ(first.status, 0);
}

// The library of the database file: the songs, or -1 when it cannot be read.
int songs_in(const QString& db_file) {
    int songs = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library_check");
        db.setDatabaseName(db_file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT COUNT(*) FROM song") && q.next()) songs = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("library_check");
    return songs;
}

// The root page of table in the database file, as its schema gives it; 0 when it cannot be read.
int root_page(const QString& db_file, const QString& table) {
    int page = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "root_page");
        db.setDatabaseName(db_file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery q(db);
        if (db.open() && q.prepare("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?")) {
            q.addBindValue(table);
            if (q.exec() && q.next()) page = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("root_page");
    return page;
}

// Overwrites the root page of table (4096 bytes a page) with random bytes. The playlists are read
// by no stage of the start, so only a check of the whole file finds this.
void overwrite_root_page(const QString& db_file, const QString& table) {
    const int page = root_page(db_file, table);
    ASSERT_GT(page, 1) << table.toStdString();
    QFile file(db_file);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GE(file.size(), qint64(page) * 4096);
    file.seek(qint64(page - 1) * 4096);
    file.write(random_bytes(4096, 11));
}

struct StartEmptyCase {
    const char* name;
    std::function<void(const QString& folder)> damage;  // damages the database file in folder
    const char* reason;
};
void PrintTo(const StartEmptyCase& c, std::ostream* os) { *os << c.name; }

class StartEmpty : public ::testing::TestWithParam<StartEmptyCase> {};

// "Start empty" renames the damaged file beside itself, byte for byte, and the
// program comes up over a new, empty library; the reason was printed as for a plain close.
TEST_P(StartEmpty, SetsTheDamagedFileAsideAndStartsWithAnEmptyLibrary) {
    const StartEmptyCase& c = GetParam();
    const QString dir = made_folder(QString("start-empty-") + c.name);
    const QString db = dir + "/rytmovex.db";
    c.damage(dir);
    if (HasFatalFailure()) return;
    const QByteArray damaged = read_file(db);

    ClickerModules::ScopedFolder modules(RVX_FAKE_CLICKER_DIR);
    FailedStart r;
    std::string printed, said;
    {
        test::StdoutCapture out;
        test::StderrCapture err;
        r = run_failing_start({480, 320}, dir, [](QWidget&, ErrorsBox& box) {
            if (Button* start = answer(box, "Start empty")) QTest::mouseClick(start, Qt::LeftButton);
            else QTest::mousePress(box.ok_button(), Qt::LeftButton);
        });
        printed = err.text();
        said = out.text();
    }

    EXPECT_EQ(r.failure_windows, 1);
    EXPECT_TRUE(r.hub_shown);
    EXPECT_EQ(r.status, 0);
    const QList<QByteArray> lines = QByteArray::fromStdString(printed).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << printed;
    EXPECT_TRUE(lines[0].startsWith(c.reason)) << printed;
    // The damaged file, under its new name beside the new database.
    const QStringList aside = files_starting(dir, "rytmovex.db.damaged-");
    ASSERT_EQ(aside.size(), 1) << files_starting(dir, "rytmovex.db").join(' ').toStdString();
    const QString aside_path = dir + "/" + aside.front();
    EXPECT_TRUE(QRegularExpression("^rytmovex\\.db\\.damaged-\\d{8}-\\d{6}$").match(aside.front()).hasMatch())
        << aside.front().toStdString();
    EXPECT_EQ(read_file(aside_path), damaged);
    EXPECT_NE(said.find("damaged database set aside as " + aside_path.toStdString()), std::string::npos) << said;
    EXPECT_EQ(songs_in(db), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartEmpty,
    ::testing::Values(
        StartEmptyCase{"random_bytes",
                       [](const QString& d) { ASSERT_TRUE(write_file(d + "/rytmovex.db", random_bytes(7 * 4096, 13))); },
                       "file is not a database"},
        StartEmptyCase{"page_overwritten",
                       [](const QString& d) {
                           make_real_database(d);
                           QFile file(d + "/rytmovex.db");
                           ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                           ASSERT_GE(file.size(), 3 * 4096);
                           file.seek(4096);  // page 2: the settings table, read first
                           file.write(random_bytes(4096, 7));
                       },
                       "database disk image is malformed"},
        StartEmptyCase{"page_the_start_does_not_read",
                       [](const QString& d) {
                           make_real_database(d);
                           overwrite_root_page(d + "/rytmovex.db", "playlist");
                       },
                       "database disk image is malformed"}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file in a folder that cannot be written cannot be set aside: the window says so, names
// the file and offers only closing; nothing has changed.
TEST(StartupFailure, ADamagedFileThatCannotBeSetAsideIsShownAndLeftAsItWas) {
    const QString dir = made_folder("start-empty-read-only");
    const QString db = dir + "/rytmovex.db";
    ASSERT_TRUE(write_file(db, kNotes));
    const ReadOnlyFolder read_only(dir);
    ASSERT_TRUE(read_only.refuses_writes());
    std::vector<std::vector<QString>> answers;
    QString last_message;
    const FailedStart r = run_failing_start({480, 320}, dir, [&](QWidget&, ErrorsBox& box) {
        answers.emplace_back();
        for (Button* b : box.answer_buttons()) answers.back().push_back(b->text());
        last_message = box.message();
        if (Button* start = answer(box, "Start empty")) QTest::mouseClick(start, Qt::LeftButton);
        else QTest::mousePress(box.ok_button(), Qt::LeftButton);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.hub_shown);
    EXPECT_EQ(answers, (std::vector<std::vector<QString>>{{"Close", "Start empty"}, {"OK"}}));
    EXPECT_TRUE(last_message.startsWith(" - The damaged file could not be set aside: ")) << last_message.toStdString();
    EXPECT_TRUE(last_message.contains("Database file - " + db)) << last_message.toStdString();
    EXPECT_TRUE(r.message_fits) << r.message.toStdString();
    EXPECT_EQ(read_file(db), kNotes);
    EXPECT_EQ(files_starting(dir, "rytmovex.db"), QStringList{"rytmovex.db"});
}

// A journal beside the database in a folder that cannot be written: no copy can be made, so the
// start stops before the journal is played back, says why, names the file and offers only closing.
TEST(StartupFailure, AJournalThatCannotBeCopiedStopsTheStartBeforeItIsPlayedBack) {
    const QString dir = made_folder("journal-read-only");
    const QString db = dir + "/rytmovex.db";
    ASSERT_TRUE(write_file(db, kNotes));
    ASSERT_TRUE(write_file(db + "-journal", kNotes));
    const ReadOnlyFolder read_only(dir);
    ASSERT_TRUE(read_only.refuses_writes());
    const FailedStart r = run_failing_start({480, 320}, dir, [](QWidget&, ErrorsBox& box) {
        QTest::mousePress(box.ok_button(), Qt::LeftButton);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.hub_shown);
    EXPECT_TRUE(r.message.startsWith(" - The database and its journal could not be copied before recovery: "))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("Database file - " + db)) << r.message.toStdString();
    EXPECT_EQ(r.answers, std::vector<QString>{"OK"});
    EXPECT_EQ(read_file(db + "-journal"), kNotes);
    EXPECT_EQ(files_starting(dir, "rytmovex.db"), (QStringList{"rytmovex.db", "rytmovex.db-journal"}));
}

// A data folder that cannot be written: only closing, the folder named.
TEST(StartupFailure, AFolderThatCannotBeWrittenIsNamedAndOnlyClosingIsOffered) {
    const QString dir = test::sandbox_dir() + "/read-only-folder";
    const ReadOnlyFolder read_only(dir);
    ASSERT_TRUE(read_only.refuses_writes());
    const FailedStart r = run_failing_start({480, 320}, dir, [](QWidget&, ErrorsBox& box) {
        QTest::mousePress(box.ok_button(), Qt::LeftButton);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.message.startsWith(" - unable to open database file")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("Data folder - " + dir)) << r.message.toStdString();
    EXPECT_EQ(r.answers, std::vector<QString>{"OK"});
    EXPECT_TRUE(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A close request of the window (what SIGTERM and SIGINT make) ends the wait the same way.
TEST(StartupFailure, ClosingTheWindowEndsWithStatusOne) {
    const QString dir = made_folder("window-closed");
    ASSERT_TRUE(write_file(dir + "/rytmovex.db", kNotes));
    const FailedStart r = run_failing_start({800, 360}, dir, [](QWidget&, ErrorsBox&) {
        MainApp::get_running_app()->main_root->close();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.window_gone);
    EXPECT_EQ(r.title, "Errors");
}

// ---- a journal beside the database at the start ---------------------------------------------------

// A real database made by a start of the program in folder, with songs songs ("Song 1" ... at
// tempi 100 ...) and one playlist of them.
void make_library(const QString& folder, int songs) {
    make_real_database(folder);
    if (::testing::Test::HasFatalFailure()) return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library_fill");
        db.setDatabaseName(folder + "/rytmovex.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.prepare("INSERT INTO song (name, is_cover, favorite, tempo_normal, tempo_concert, count_to, "
                              "division, click_order, cdate, mdate) VALUES (?, 0, 0, ?, ?, 4, 4, '[2,1,1,1]', "
                              "'2024-01-01 10:00:00', '2024-01-01 10:00:00')"));
        for (int i = 1; i <= songs; ++i) {
            q.addBindValue(QString("Song %1 with a name long enough to fill the pages").arg(i));
            q.addBindValue(100 + i % 100);
            q.addBindValue(110 + i % 100);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec("INSERT INTO playlist (name, description, image, song_order) "
                           "VALUES ('Gig', '', X'', '[1,2,3]')"));
        ASSERT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase("library_fill");
}

// The library of the database file as text (every song's name and tempi, the playlists' names),
// read without touching it; empty when it cannot be read. A file with a journal beside it is
// first copied alone, so no journal is played back into it.
QString library_of(const QString& db_file) {
    QTemporaryDir scratch;
    const QString alone = scratch.path() + "/alone.db";
    if (!QFile::copy(db_file, alone)) return {};
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library_read");
        db.setDatabaseName(alone);
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT name, tempo_normal, tempo_concert FROM song ORDER BY id"))
            while (q.next()) text += q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString() + "\n";
        if (q.exec("SELECT name FROM playlist ORDER BY id"))
            while (q.next()) text += "playlist " + q.value(0).toString() + "\n";
    }
    QSqlDatabase::removeDatabase("library_read");
    return text;
}

// A rollback journal of its header alone: no page records, and the database as it was before the
// write `pages` pages long. What the engine truncates the file to when it plays it back.
QByteArray journal_header(quint32 pages) {
    QByteArray header(512, '\0');
    const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::memcpy(header.data(), magic, sizeof magic);
    auto put = [&](int at, quint32 v) { qToBigEndian(v, header.data() + at); };
    put(8, 0);         // page records
    put(12, 0x5eed);   // checksum nonce
    put(16, pages);    // the database's size before the write
    put(20, 512);      // sector size
    put(24, 4096);     // page size
    return header;
}

// The journal that the writer of another database leaves when it is killed in its transaction.
QByteArray foreign_journal(const QString& scratch) {
    const QString other = scratch + "/other.db";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_db");
        db.setDatabaseName(other);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE notes (body TEXT)");
        q.exec("INSERT INTO notes SELECT hex(randomblob(500)) FROM (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
               "SELECT n + 1 FROM c WHERE n < 40) SELECT n FROM c)");
    }
    QSqlDatabase::removeDatabase("other_db");
    QProcess writer;
    writer.start(RVX_INTERRUPTED_WRITE, {other, "UPDATE notes SET body = 'x'"});
    writer.waitForFinished(30000);
    return read_file(other + "-journal");
}

struct JournalCase {
    const char* name;
    // The journal to lay beside the library (scratch: a folder for its making).
    std::function<QByteArray(const QString& scratch)> journal;
    bool damaged;  // what the engine makes of the file is damaged: the window of a damaged file
};
void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

class JournalAtStart : public ::testing::TestWithParam<JournalCase> {};

// Before the engine plays a journal back, the database and the journal are copied aside as they
// are (never over a file), and the copies are named: on standard output, then over the program's
// window, or in the window of a damaged file when that is what the playback made. The library
// survives in the copy whatever the journal held.
TEST_P(JournalAtStart, CopiesTheFilesAsTheyWereAndNamesTheCopies) {
    const JournalCase& c = GetParam();
    const QString dir = made_folder(QString("journal-") + c.name);
    const QString db = dir + "/rytmovex.db";
    make_library(dir, 400);
    if (HasFatalFailure()) return;
    const QString library = library_of(db);
    ASSERT_TRUE(library.contains("Song 400 with")) << library.toStdString();
    QTemporaryDir scratch;
    const QByteArray journal = c.journal(scratch.path());
    ASSERT_FALSE(journal.isEmpty());
    ASSERT_TRUE(write_file(db + "-journal", journal));
    const QByteArray database = read_file(db);

    ClickerModules::ScopedFolder modules(RVX_FAKE_CLICKER_DIR);
    FailedStart r;
    std::string said;
    {
        test::StdoutCapture out;
        test::StderrCapture err;
        r = run_failing_start({480, 320}, dir, [](QWidget&, ErrorsBox& box) {
            if (Button* start = answer(box, "Start empty")) QTest::mouseClick(start, Qt::LeftButton);
            else QTest::mousePress(box.ok_button(), Qt::LeftButton);
        });
        said = out.text();
    }

    const QStringList copies = files_starting(dir, "rytmovex.db.before-recovery-");
    ASSERT_EQ(copies.size(), 2) << files_starting(dir, "rytmovex.db").join(' ').toStdString();
    const QString copy = dir + "/" + copies[0];
    EXPECT_TRUE(QRegularExpression("^rytmovex\\.db\\.before-recovery-\\d{8}-\\d{6}$").match(copies[0]).hasMatch())
        << copies[0].toStdString();
    EXPECT_EQ(copies[1], copies[0] + "-journal");
    EXPECT_EQ(read_file(copy), database);
    EXPECT_EQ(read_file(copy + "-journal"), journal);
    EXPECT_EQ(library_of(copy), library);
    const QString named = copy + ", " + copy + "-journal";  // printed with their folder, shown by name
    const QString shown = copies[0] + ", " + copies[1];
    EXPECT_NE(said.find("journal found beside the database; the files as they were are kept as " + named.toStdString()),
              std::string::npos)
        << said;
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));  // the engine played it back
    EXPECT_TRUE(r.hub_shown);
    EXPECT_EQ(r.status, 0);
    if (c.damaged) {
        // Named in the window of the damaged file, whose "Start empty" then set that file aside.
        EXPECT_EQ(r.failure_windows, 1);
        EXPECT_TRUE(r.message.startsWith(" - database disk image is malformed")) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains("Kept before recovery - " + shown)) << r.message.toStdString();
        EXPECT_TRUE(r.message_fits) << r.message.toStdString();
        EXPECT_EQ(files_starting(dir, "rytmovex.db.damaged-").size(), 1u);
        EXPECT_TRUE(r.notices.empty());
    } else {
        EXPECT_EQ(r.failure_windows, 0);
        ASSERT_EQ(r.notices.size(), 1u);
        EXPECT_TRUE(r.notices[0].startsWith(" - A write was cut off and has been undone at the start."))
            << r.notices[0].toStdString();
        EXPECT_TRUE(r.notices[0].contains("are kept beside it: " + shown)) << r.notices[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalAtStart,
    ::testing::Values(
        // The engine empties the file: the library is only in the copy now, and the user is told.
        JournalCase{"says_the_database_was_empty", [](const QString&) { return journal_header(0); }, false},
        // The engine cuts the file down to two pages.
        JournalCase{"damaged_size", [](const QString&) { return journal_header(2); }, true},
        // Another database's pages are written over the library.
        JournalCase{"foreign", [](const QString& scratch) { return foreign_journal(scratch); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A writer of the library killed inside its transaction (SIGKILL after the engine wrote changed
// pages into the file): the next start rolls its journal back, and the library is as before.
TEST(JournalAtStartOfAnInterruptedWrite, RollsBackToTheLibraryAsBeforeTheWrite) {
    const QString dir = made_folder("journal-interrupted-write");
    const QString db = dir + "/rytmovex.db";
    make_library(dir, 400);
    if (HasFatalFailure()) return;
    const QString library = library_of(db);
    const QByteArray before = read_file(db);

    QProcess writer;
    writer.start(RVX_INTERRUPTED_WRITE,
                 {db, "UPDATE song SET tempo_normal = 33, name = name || ' changed'; DELETE FROM playlist; "
                      "INSERT INTO song (name, is_cover, favorite, tempo_normal, tempo_concert, click_order, cdate, "
                      "mdate) SELECT 'new ' || n, 0, 0, 90, 90, '[]', '2024-01-01', '2024-01-01' FROM (WITH "
                      "RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300) SELECT n FROM c)"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
    const QByteArray half_written = read_file(db);
    const QByteArray journal = read_file(db + "-journal");
    ASSERT_FALSE(journal.isEmpty());
    ASSERT_NE(half_written, before);  // the killed write had reached the file

    ClickerModules::ScopedFolder modules(RVX_FAKE_CLICKER_DIR);
    FailedStart r;
    {
        test::StdoutCapture out;
        r = run_failing_start({800, 360}, dir, [](QWidget&, ErrorsBox& box) { QTest::mousePress(box.ok_button(), Qt::LeftButton); });
    }
    EXPECT_TRUE(r.hub_shown);
    EXPECT_EQ(r.failure_windows, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(library_of(db), library);
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
    const QStringList copies = files_starting(dir, "rytmovex.db.before-recovery-");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(read_file(dir + "/" + copies[0]), half_written);
    EXPECT_EQ(read_file(dir + "/" + copies[1]), journal);
    EXPECT_EQ(r.notices.size(), 1u);
}

// Mended: a journal that SQLite leaves in place and never plays back (empty, or a rollback
// journal whose header is zeroed) was copied aside, with the database, at every start, and every
// start said a write had been undone.
TEST(JournalAtStartNotPlayedBack, IsNeitherCopiedNorReported) {
    const struct {
        const char* name;
        QByteArray journal;
    } cases[] = {{"empty", QByteArray()}, {"zeroed_header", QByteArray(512, '\0')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = made_folder(QString("journal-not-played-back-") + c.name);
        const QString db = dir + "/rytmovex.db";
        make_library(dir, 40);
        if (HasFatalFailure()) return;
        const QString library = library_of(db);
        ASSERT_TRUE(write_file(db + "-journal", c.journal));
        ClickerModules::ScopedFolder modules(RVX_FAKE_CLICKER_DIR);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            FailedStart r;
            std::string said;
            {
                test::StdoutCapture out;
                r = run_failing_start({480, 320}, dir, [](QWidget&, ErrorsBox& box) {
                    QTest::mousePress(box.ok_button(), Qt::LeftButton);
                });
                said = out.text();
            }
            EXPECT_TRUE(r.hub_shown);
            EXPECT_EQ(r.failure_windows, 0);
            EXPECT_TRUE(r.notices.empty()) << r.notices.front().toStdString();
            EXPECT_EQ(said.find("journal found"), std::string::npos) << said;
            EXPECT_TRUE(files_starting(dir, "rytmovex.db.before-recovery-").isEmpty());
            EXPECT_EQ(library_of(db), library);
        }
    }
}

// ---- the program ---------------------------------------------------------------------------------

// A private user: per-user, runtime and temporary folders of its own.
struct ProgramRun {
    QTemporaryDir home;
    QString config() const { return home.path() + "/config"; }
    QString db() const { return config() + "/main/rytmovex.db"; }
    int status = -1;
    QByteArray out, err;

    ProgramRun() {
        QDir().mkpath(config());
        QDir().mkpath(home.path() + "/tmp");
        QDir().mkpath(home.path() + "/run");
        QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment(bool close_after_first_frame) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
        env.insert("TMPDIR", home.path() + "/tmp");
        env.remove("RYTMODEBUG");
        if (close_after_first_frame) env.insert("RVX_QUIT_AFTER_FIRST_FRAME", "1");
        return env;
    }
    // Runs the program until its window (the hub's, or the failure's) has closed itself.
    void run(const QString& program = test::build_dir() + "/rytmovex") {
        QProcess p;
        p.setProcessEnvironment(environment(true));
        p.start(program);
        if (!p.waitForStarted() || !p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        out = p.readAllStandardOutput();
        err = p.readAllStandardError();
    }
};

struct DamageCase {
    const char* name;
    // Damages the user's files (or the program folder, given as the second argument).
    std::function<void(ProgramRun&, const QString& program_dir)> damage;
    const char* watched;  // the file whose bytes must stay (under the config folder), or none
    const char* line;     // the one line on standard error (its start)
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStart : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStart, PrintsOneLineShowsItAndEndsWithStatusOneLeavingTheFile) {
    const DamageCase& c = GetParam();
    ProgramRun user;
    QTemporaryDir program_dir;
    c.damage(user, program_dir.path());
    const QString program = QFileInfo::exists(program_dir.path() + "/rytmovex") ? program_dir.path() + "/rytmovex"
                                                                               : test::build_dir() + "/rytmovex";
    const QString watched = c.watched ? user.config() + c.watched : QString();
    const QByteArray before = c.watched ? read_file(watched) : QByteArray();

    user.run(program);
    EXPECT_EQ(user.status, 1) << user.err.toStdString();
    const QList<QByteArray> lines = user.err.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << user.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(c.line)) << user.err.toStdString();
    EXPECT_FALSE(user.out.contains("user_dir ")) << user.out.toStdString();  // the chain stopped there
    if (c.watched) {
        EXPECT_EQ(read_file(watched), before);
    }
    EXPECT_TRUE(QDir(user.home.path() + "/tmp").entryList({"rytmovex_*"}, QDir::Dirs).isEmpty());
}

void make_database_folder(ProgramRun& user) { QDir().mkpath(user.config() + "/main"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStart,
    ::testing::Values(
        DamageCase{"random_bytes",
                   [](ProgramRun& u, const QString&) {
                       make_database_folder(u);
                       write_file(u.db(), random_bytes(7 * 4096, 13));
                   },
                   "/main/rytmovex.db", "file is not a database"},
        DamageCase{"text_file",
                   [](ProgramRun& u, const QString&) {
                       make_database_folder(u);
                       write_file(u.db(), kNotes);
                   },
                   "/main/rytmovex.db", "file is not a database"},
        DamageCase{"page_overwritten",
                   [](ProgramRun& u, const QString&) {
                       u.run();  // a first start makes the real database
                       ASSERT_EQ(u.status, 0) << u.err.toStdString();
                       QFile file(u.db());
                       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                       ASSERT_GE(file.size(), 3 * 4096);
                       file.seek(4096);  // page 2: the settings table, read first
                       file.write(random_bytes(4096, 7));
                   },
                   "/main/rytmovex.db", "database disk image is malformed"},
        DamageCase{"page_the_start_does_not_read",
                   [](ProgramRun& u, const QString&) {
                       u.run();
                       ASSERT_EQ(u.status, 0) << u.err.toStdString();
                       overwrite_root_page(u.db(), "playlist");
                   },
                   "/main/rytmovex.db", "database disk image is malformed"},
        DamageCase{"file_in_place_of_the_folder",
                   [](ProgramRun& u, const QString&) { write_file(u.config() + "/main", kNotes); },
                   "/main", "unable to open database file"},
        DamageCase{"missing_click_module",
                   [](ProgramRun&, const QString& dir) {
                       // The program alone in a folder with its resources and catalogues, without the module.
                       const QString build = test::build_dir();
                       ASSERT_TRUE(QFile::copy(build + "/rytmovex", dir + "/rytmovex"));
                       for (const char* sub : {"res", "locale"})
                           ASSERT_TRUE(QFile::link(build + "/" + sub, dir + "/" + sub));
                   },
                   nullptr, "Cannot load library"}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGTERM while the reason is on show closes its window: status 1 as well.
TEST(DamagedStartProgram, TerminationWhileTheReasonIsShownEndsWithStatusOne) {
    ProgramRun user;
    make_database_folder(user);
    ASSERT_TRUE(write_file(user.db(), kNotes));
    QProcess p;
    p.setProcessEnvironment(user.environment(false));
    p.start(test::build_dir() + "/rytmovex");
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    ASSERT_TRUE(test::wait_until([&] {
        err += p.readAllStandardError();
        return err.contains("file is not a database");
    }, 15000)) << err.toStdString();
    EXPECT_FALSE(p.waitForFinished(300));  // the window waits
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(read_file(user.db()), kNotes);
}

}  // namespace
