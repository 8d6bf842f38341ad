// The backups screen with real widgets against a loopback server and a real database file:
// upload, list, pick, restore, and the list's refresh.
#include <gmock/gmock.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "appcode/backup_document.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/text_forms.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/screen_backups.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"
#include "online_ui_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

class ScreenBackupsTest : public OnlineUiTest {
protected:
    void SetUp() override {
        OnlineUiTest::SetUp();
        ScreenHelper::register_screen<ScreenBackups>();
        log_in();
        SongQueries songs;
        const qint64 intro = *songs.create_song(song_data("Intro", 120)).id;
        Json waltz = song_data("Waltz", 90, true);
        waltz["count_to"] = nullptr;
        waltz["division"] = nullptr;
        waltz["click_order"] = {3, 0, 1};
        waltz["favorite"] = true;
        const qint64 waltz_id = *songs.create_song(waltz).id;
        sql(QString("UPDATE song SET cdate = '2024-03-01 18:22:05.123456' WHERE id = %1").arg(intro));
        PlaylistQueries().create_playlist(Json{{"name", "Saturday set"}, {"song_order", {waltz_id, intro, waltz_id}}});
        screen = open_screen<ScreenBackups>("screen_backups");
        ASSERT_NE(screen, nullptr);
    }
    static Json library() { return Json{{"songs", SongQueries().get_all()}, {"playlists", PlaylistQueries().get_all()}}; }
    // Presses a button of the screen and waits for the request's outcome.
    void press(Button* button) {
        const QObject* before = app->current_request.data();
        click(button);
        ASSERT_TRUE(wait_until([&] { return current() && current() != before; }));
        ASSERT_TRUE(wait_done());
    }
    static std::vector<std::string> labels(const ScreenBackups& s) {
        std::vector<std::string> out;
        for (SelectRow* row : s.rows()) out.push_back(row->label().toStdString() + "=" + row->value().toStdString());
        return out;
    }
    static std::vector<bool> marks(const ScreenBackups& s) {
        std::vector<bool> out;
        for (SelectRow* row : s.rows()) out.push_back(row->selected());
        return out;
    }
    void serve_list(const std::string& reply) { http.reply("GET", "/backups/list/", CannedReply{200, reply}); }

    ScreenBackups* screen = nullptr;
};

TEST_F(ScreenBackupsTest, UploadListPickAndRestoreGiveBackEveryRow) {
    Json stored;
    http.handle("POST", "/backups/save/", [&stored](const RecordedRequest& r) {
        stored = Json::parse(r.body);
        return CannedReply{201, "{}"};
    });
    serve_list(R"({"2024-03-01 18:30": "b-1", "2024-02-01 09:00": "b-0"})");
    http.handle("GET", "/backups/get/b-1/",
                [&stored](const RecordedRequest&) { return CannedReply{200, api_json_text(stored)}; });
    const Json before = library();
    EXPECT_TRUE(screen->rows().empty());  // nothing is asked at the opening
    EXPECT_TRUE(http.requests().empty());
    EXPECT_FALSE(screen->download_button()->isEnabled());

    press(screen->upload_button());
    EXPECT_EQ(popup().text, "Backup saved");
    EXPECT_EQ(stored.at("backup").at("settings").at("lang"), "EN");
    EXPECT_EQ(http.requests().back().header("token"), "0f8fad5b-d9cb-469f-a165-70867728950e");

    SongQueries().remove(1);  // the library changes after the upload
    SongQueries().create_song(song_data("New", 100));
    PlaylistQueries().create_playlist(Json{{"name", "Later"}, {"song_order", Json::array()}});

    press(screen->refresh_button());
    EXPECT_TRUE(popup().closed);
    EXPECT_THAT(labels(*screen), ElementsAre("2024-03-01 18:30=b-1", "2024-02-01 09:00=b-0"));
    click(screen->rows().front());
    EXPECT_EQ(screen->selected_key(), "b-1");
    EXPECT_TRUE(screen->download_button()->isEnabled());

    press(screen->download_button());
    EXPECT_EQ(popup().text, "Songs and playlists restored");
    const Json after = library();
    ASSERT_EQ(after.at("songs").size(), before.at("songs").size());
    for (size_t i = 0; i < before.at("songs").size(); ++i) EXPECT_EQ(after["songs"][i], before["songs"][i]) << i;
    ASSERT_EQ(after.at("playlists").size(), before.at("playlists").size());
    for (size_t i = 0; i < before.at("playlists").size(); ++i)
        EXPECT_EQ(after["playlists"][i], before["playlists"][i]) << i;  // the image too: no "b''" grows in
    EXPECT_EQ(SettingQueries().get_setting("lang"), "EN");
}

TEST_F(ScreenBackupsTest, ARefreshKeepsThePickOnlyWhileItsBackupIsListed) {
    serve_list(R"({"a": "1", "b": "2"})");
    press(screen->refresh_button());
    click(screen->rows().at(1));
    ASSERT_EQ(screen->selected_key(), "2");
    const std::vector<SelectRow*> shown = screen->rows();

    press(screen->refresh_button());  // the same reply: the rows stay as they are
    EXPECT_EQ(screen->rows(), shown);
    EXPECT_THAT(marks(*screen), ElementsAre(false, true));

    serve_list(R"({"c": "3", "b": "2"})");
    press(screen->refresh_button());
    EXPECT_THAT(labels(*screen), ElementsAre("c=3", "b=2"));
    EXPECT_THAT(marks(*screen), ElementsAre(false, true));  // the pick is still listed: still marked
    EXPECT_EQ(screen->selected_key(), "2");

    serve_list(R"({"c": "3"})");
    press(screen->refresh_button());
    EXPECT_THAT(marks(*screen), ElementsAre(false));
    EXPECT_EQ(screen->selected_key(), "");  // gone from the list: nothing picked, nothing to download
    EXPECT_FALSE(screen->download_button()->isEnabled());

    serve_list("{}");
    press(screen->refresh_button());
    EXPECT_TRUE(screen->rows().empty());

    serve_list(R"({"[size=90][color=ff0000]big[/color] & [ref=url]link[/ref]": "4"})");  // shown as it stands
    press(screen->refresh_button());
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows().front()->shown_text(), "[size=90][color=ff0000]big[/color] & [ref=url]link[/ref]");
}

TEST_F(ScreenBackupsTest, AFailedRefreshOrRestoreChangesNothing) {
    serve_list(R"({"a": "1"})");
    press(screen->refresh_button());
    click(screen->rows().front());
    const Json before = library();

    http.reply("GET", "/backups/list/", CannedReply{500, "oops", "text/plain"});
    press(screen->refresh_button());
    EXPECT_EQ(popup().text, "NO RESPONSE FROM SERVER");
    EXPECT_THAT(labels(*screen), ElementsAre("a=1"));
    EXPECT_EQ(screen->selected_key(), "1");

    http.reply("GET", "/backups/get/1/",
               CannedReply{200, R"({"backup": {"songs": [{"id": 1, "name": "X", "tempo_normal": "fast", "tempo_concert": 120}], "playlists": []}})"});
    press(screen->download_button());
    EXPECT_EQ(popup().text, "Cannot restore backup, something went wrong");
    EXPECT_EQ(library(), before);
}

}  // namespace
}  // namespace rvx::test

namespace rvx::test {
namespace {

// The replies of a handler held on the server until the test lets them go, one by one (all of them
// once the holder goes, so the server can stop).
class HeldReplies {
public:
    HeldReplies(LoopbackServer& server, const std::string& method, const std::string& path, CannedReply reply) {
        server.handle(method, path, [state = state_, reply](const RecordedRequest&) {
            std::unique_lock lock(state->mutex);
            const int mine = state->arrived++;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released > mine; });
            return reply;
        });
    }
    ~HeldReplies() { release(1 << 20); }
    // Requests the server holds or held so far.
    int arrived() const {
        std::lock_guard lock(state_->mutex);
        return state_->arrived;
    }
    void release(int count = 1) {
        {
            std::lock_guard lock(state_->mutex);
            state_->released += count;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0;
        int released = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// With the program's waiting popup: leaving it cancels the request at once, so a restore that is
// abandoned while the reply is on its way changes nothing when the reply arrives.
TEST_F(ScreenBackupsTest, LeavingTheWaitingPopupAbandonsTheRestoreAtOnce) {
    install_waiting_popup(root);
    serve_list(R"({"a": "1"})");
    press(screen->refresh_button());
    click(screen->rows().front());
    HeldReplies late(http, "GET", "/backups/get/1/", CannedReply{200, R"({"backup": {"songs": [], "playlists": []}})"});
    const Json before = library();
    ASSERT_FALSE(before.at("songs").empty());

    enum class Leave { abort_button, touch_outside, escape };
    int round = 0;
    for (Leave leave : {Leave::abort_button, Leave::touch_outside, Leave::escape}) {
        click(screen->download_button());
        auto* waiting = qobject_cast<WaitForResponsePopup*>(Overlay::topmost());
        ASSERT_NE(waiting, nullptr);
        ApiRequest* request = current();
        ASSERT_NE(request, nullptr);
        QPointer<QNetworkReply> reply;
        for (QNetworkReply* r : ServerApi::network_manager().findChildren<QNetworkReply*>())
            if (r->url().path() == "/backups/get/1/" && !r->isFinished()) reply = r;
        ASSERT_NE(reply, nullptr);
        ASSERT_TRUE(wait_until([&] { return late.arrived() > round; }));  // the server is at its reply
        ++round;
        ScopedManualClock clock;  // the fade stands still: the cancel must not wait for it
        switch (leave) {
        case Leave::abort_button:
            click(waiting->popup_button());
            break;
        case Leave::touch_outside:
            tap(waiting, QPoint(2, 2));
            break;
        case Leave::escape:
            QTest::keyClick(waiting, Qt::Key_Escape);
            break;
        }
        EXPECT_TRUE(request->is_cancelled()) << static_cast<int>(leave);
        clock.advance(1);
        late.release();
        // Done with: aborted at once, or (were it not) finished once the reply has come and been handled.
        ASSERT_TRUE(wait_until([&] { return !reply || reply->isFinished(); })) << static_cast<int>(leave);
        EXPECT_EQ(library(), before) << static_cast<int>(leave);
    }
}

}  // namespace
}  // namespace rvx::test
