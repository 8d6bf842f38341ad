// The login prompt and the waiting popup over a window, on a manual clock; the web client's real
// requests go to a loopback server and the account record lives in a real database file.
#include <QPointer>
#include <QTest>
#include <functional>
#include <vector>

#include "api_fixture.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/require_logged_user.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "support/android_network.h"
#include "widgets/widget_fixture.h"

namespace rvx::test {
namespace {

// The owner's name turns up in the success notice as "Anna K", and the token is what an abandoned
// login must not leave in the account record.
const std::string kLoginReply = R"({"device": {"owner": "Anna K", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})";

// A request that only records whether it was cancelled before it was done.
class FakeRequest : public QObject, public CancellableRequest {
public:
    // A cancel that comes after done leaves no mark, so cancelled means the request was stopped
    // while still running.
    void cancel() override {
        if (!done) cancelled = true;
    }
    // Either ending counts: a cancelled request is done as well, although its done flag stays
    // false.
    bool is_done() const override { return done || cancelled; }
    bool cancelled = false;
    bool done = false;
};

// Counts how often the login flow tells its caller to close: once after a handled login, zero
// times after an abandoned one.
class LoginCaller : public QObject, public ApiLoginCaller {
public:
    void dismiss() override { ++dismissed; }
    int dismissed = 0;
};

// A window 800 x 360 with the toolkit's popups installed over it, on a manual clock.
class AccountPromptsTest : public ApiTest {
protected:
    // Density and font scale are fixed at 1 so that the pixel sizes checked below hold on every
    // machine. The window is sized and shown before the popups are installed over it, and the base
    // set-up runs first so that this popup factory takes the place of the fixture's recorder.
    void SetUp() override {
        ApiTest::SetUp();
        set_density(1.0);
        set_font_scale(1.0);
        window.resize(800, 360);
        show_and_wait(&window);
        login_box.emplace(*app, not_logged_in_box_over(&window));
        real_popups.emplace(*app, waiting_popup_over(&window));
    }
    void TearDown() override {
        // A failed assertion can leave a popup open, so whatever remains is deleted while the
        // fixture still stands. findChildren returns its own list, which deleting children does
        // not disturb.
        for (auto* overlay : window.findChildren<Overlay*>()) delete overlay;
        ApiTest::TearDown();
    }

    // The app hands out a general popup type; the cast gives null if the installed factory made
    // some other kind.
    WaitForResponsePopup* open_popup(QObject* request) {
        return qobject_cast<WaitForResponsePopup*>(app->open_waiting_popup(request));
    }
    // Looks through the window's whole child tree. A dismissed popup can remain a child until its
    // deferred deletion runs, hence the is_open() filter.
    template <class T>
    std::vector<T*> open_ones() const {
        std::vector<T*> list;
        for (T* p : window.findChildren<T*>())
            if (p->is_open()) list.push_back(p);
        return list;
    }
    // Runs the fade to its end and the deletions it leaves.
    void finish_fade() {
        // The extra 0.01 s carries the clock safely past the end of the fade. Events are then
        // processed so the popup notices the new time, and only after that are the deletions sent:
        // Qt does not run deleteLater() from plain event processing outside an event loop.
        clock.advance(Overlay::FADE_SECONDS + 0.01);
        process_events();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // For popups that leave without a fade: only the pending deleteLater() has to run, and the
    // clock stays put.
    static void deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Members are destroyed in reverse order, so the two installers below go before the window
    // they point to, and the manual clock outlasts them all.
    ScopedManualClock clock;
    QWidget window;
    // Optional because it needs the app and the shown window, so it is filled in SetUp rather than
    // on construction.
    std::optional<ScopedNotLoggedInPresenter> login_box;
    std::optional<ScopedWaitingPopupFactory> real_popups;  // in place of the fixture's recorder
};

// Every way of leaving a popup, and whether it fades first.
struct Way {
    const char* name;
    std::function<void(PromptPopup& popup, QWidget& window)> leave;
    // The expected behaviour, not a setting: true means the popup must still exist and be closing
    // right after leave.
    bool fades;
};

// Callers also pick entries by index, so the order matters. The last answer button is the closing
// one, "Close" in the login box. The touch at (5, 5) falls outside the content, which starts at
// (80, 36). Escape goes to the window, not to the popup, and the qualified close() is the plain
// widget one.
const std::vector<Way>& ways_to_dismiss() {
    static const std::vector<Way> ways = {
        {"its button", [](PromptPopup& p, QWidget&) { tap(p.answer_buttons().back(), {5, 5}); }, true},
        {"outside touch", [](PromptPopup& p, QWidget&) { tap(&p, {5, 5}); }, false},
        {"escape", [](PromptPopup&, QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"window close", [](PromptPopup& p, QWidget&) { p.QWidget::close(); }, true},
    };
    return ways;
}

// ---- the waiting popup --------------------------------------------------------------------------

TEST_F(AccountPromptsTest, WaitingPopupShowsLoaderTextAndAbort) {
    FakeRequest request;
    WaitForResponsePopup* popup = open_popup(&request);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->is_open());
    EXPECT_EQ(popup->request(), &request);
    EXPECT_EQ(popup->title_label()->text(), "Loading");
    // The lookup key is spelled exactly like this; with English loaded the popup reads "Please
    // wait", as the language test checks.
    EXPECT_EQ(popup->text(), Trans::_("Plase wait"));
    EXPECT_EQ(popup->ok_text(), "Abort");
    EXPECT_EQ(popup->el_container()->objectName(), "network_popup_container");
    ASSERT_NE(popup->el_loader(), nullptr);
    EXPECT_EQ(popup->el_loader()->source(), "./res/img/loader4.png");
    EXPECT_FALSE(popup->el_loader()->pixmap().isNull()) << "the loader picture is delivered beside the program";
    process_events();
    // The content takes 80% of the window each way, centred: 800 x 0.8 = 640 leaves 80 on either
    // side, and 360 x 0.8 = 288 leaves 36 above and below.
    EXPECT_EQ(popup->content()->geometry(), QRect(80, 36, 640, 288));
    EXPECT_EQ(popup->popup_button()->size(), QSize(640 - 60, 42));
    EXPECT_FALSE(popup->el_loader()->image_rect().isEmpty());
}

TEST_F(AccountPromptsTest, EveryWayOfLeavingCancelsItsOwnRequestAtOnce) {
    for (const Way& way : ways_to_dismiss()) {
        FakeRequest mine;
        FakeRequest latest;  // the current request is not the popup's business
        app->current_request = &latest;
        // A guarded pointer, because leaving may delete the popup and the checks below must be
        // able to see that.
        QPointer<WaitForResponsePopup> popup = open_popup(&mine);
        way.leave(*popup, window);
        EXPECT_TRUE(mine.cancelled) << way.name << ": cancelled before any fade";
        EXPECT_FALSE(latest.cancelled) << way.name;
        if (way.fades) {
            ASSERT_TRUE(popup) << way.name;
            EXPECT_TRUE(popup->is_closing()) << way.name;
            // Halfway through the fade: 0.1 s brings the opacity to about 0.5.
            clock.advance(0.1);
            EXPECT_NEAR(popup->opacity(), 0.5, 0.05) << way.name;
        } else {
            // Both are accepted, since the deferred deletion may or may not have run by now.
            EXPECT_TRUE(!popup || popup->is_dismissed()) << way.name << ": gone without fade";
        }
        finish_fade();
        EXPECT_TRUE(popup.isNull()) << way.name;
        EXPECT_FALSE(latest.cancelled) << way.name;
        // The request is local to this round, so the app lets go of it before it is destroyed.
        app->current_request = nullptr;
    }
}

TEST_F(AccountPromptsTest, TheOutcomeNoticeShowsPlainTextAndClosingItCancelsNothing) {
    struct Case {
        const char* name;
        bool with_request;
    };
    for (const Case& c : {Case{"reply handled", true}, Case{"nothing sent", false}}) {
        FakeRequest handled;
        // Done before the popup opens, as when a reply has been handled and only its notice is
        // left to close.
        handled.done = true;
        FakeRequest running;
        app->current_request = &running;
        QPointer<WaitForResponsePopup> popup = open_popup(c.with_request ? &handled : nullptr);
        process_events();
        // Measured while the loader is still there; after show_outcome() the same label must be
        // taller.
        const int text_height = popup->message_label()->height();
        // Holds square-bracket tags, HTML tags and an entity, so either kind of markup processing
        // would change what the label shows.
        const QString server_text = "[b]Wrong[/b] <i>password</i> &amp; name";
        popup->show_outcome(server_text, "ok");
        process_events();
        EXPECT_EQ(popup->el_loader(), nullptr) << c.name;
        EXPECT_EQ(popup->el_container()->findChildren<Image*>().size(), 0u) << c.name;
        EXPECT_EQ(popup->text(), server_text) << c.name;
        EXPECT_EQ(popup->message_label()->shown_text(), server_text) << c.name << ": shown as written";
        EXPECT_EQ(popup->ok_text(), "ok") << c.name;
        EXPECT_GT(popup->message_label()->height(), text_height) << c.name << ": the text takes the loader's share";
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In a container
        // 200 high the button ends at row 189, leaving rows 190 to 199 as the gap of 10.
        EXPECT_EQ(popup->popup_button()->geometry().bottom(), popup->el_container()->height() - 10 - 1) << c.name;

        tap(popup->popup_button(), {5, 5});
        EXPECT_TRUE(popup->is_closing()) << c.name;
        finish_fade();
        EXPECT_TRUE(popup.isNull()) << c.name;
        EXPECT_FALSE(running.cancelled) << c.name << ": a later notice never cancels another request";
        EXPECT_FALSE(handled.cancelled) << c.name;
        app->current_request = nullptr;
    }
}

// The abandoned login: the popup is left while the server is still answering; its reply, which
// arrives while the fade runs, runs no handler and stores nothing.
TEST_F(AccountPromptsTest, AnAbandonedLoginStoresNothing) {
    CannedReply login{200, kLoginReply};
    // Real time, unlike the popups' manual clock: long enough to leave the popup before the reply
    // is sent.
    login.delay = std::chrono::milliseconds(300);
    http.reply("POST", "/login/", login);
    // The server's request list grows across the rounds, so each round waits for one more than
    // before: 1, 2, 3, then 4.
    size_t sent = 0;
    for (const Way& way : ways_to_dismiss()) {
        LoginCaller caller;
        ServerApi::send_onboard_device(Json{{"username", "anna"}, {"password", "secret"}}, &caller);
        ApiRequest* request = current();
        ASSERT_NE(request, nullptr) << way.name;
        QPointer<WaitForResponsePopup> popup = qobject_cast<WaitForResponsePopup*>(request->waiting_popup());
        ASSERT_TRUE(popup) << way.name;
        EXPECT_EQ(popup->request(), request) << way.name;
        // Leaving waits until the server has the request; otherwise the cancel could come before
        // anything was sent and no late reply would be tested.
        ASSERT_TRUE(wait_until([&] { return http.requests().size() == sent + 1; })) << way.name;
        ++sent;

        way.leave(*popup, window);
        EXPECT_TRUE(request->is_cancelled()) << way.name;
        // The condition never holds, so this simply lets 700 ms pass, well beyond the 300 ms
        // delay. The fade cannot end meanwhile, because it follows the manual clock.
        wait_until([] { return false; }, 700);  // the reply comes meanwhile; the clock stands still
        if (way.fades) {
            EXPECT_TRUE(popup && popup->is_closing()) << way.name << ": still fading";
        }
        finish_fade();
        EXPECT_TRUE(popup.isNull()) << way.name;
        EXPECT_EQ(caller.dismissed, 0) << way.name;
        EXPECT_FALSE(app->is_user_logged_in()) << way.name;
        EXPECT_FALSE(UserQueries().get_data()->token) << way.name;
        EXPECT_TRUE(open_ones<WaitForResponsePopup>().empty()) << way.name << ": no notice of the outcome";
    }
}

TEST_F(AccountPromptsTest, ALoginLeftAloneEndsInItsNotice) {
    http.reply("POST", "/login/", CannedReply{200, kLoginReply});
    LoginCaller caller;
    ServerApi::send_onboard_device(Json{{"username", "anna"}, {"password", "secret"}}, &caller);
    // Taken before the reply arrives, to prove that the popup with the loader is the very one that
    // turns into the notice.
    QPointer<WaitForResponsePopup> popup = qobject_cast<WaitForResponsePopup*>(current()->waiting_popup());
    ASSERT_TRUE(wait_done());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->el_loader(), nullptr);
    EXPECT_EQ(popup->text(), Trans::_("Logged in as") + ": Anna K");
    EXPECT_EQ(popup->ok_text(), Trans::_("ok"));
    EXPECT_EQ(caller.dismissed, 1);
    tap(popup->popup_button(), {5, 5});
    finish_fade();
    EXPECT_TRUE(popup.isNull());
    // Closing the notice of a finished request must not mark it as cancelled afterwards.
    EXPECT_FALSE(current()->is_cancelled());
    EXPECT_TRUE(app->is_user_logged_in());
}

// Before: closing any notice cancelled whatever request was current, here a login still running
// beneath the notice of a request that could not be sent.
TEST_F(AccountPromptsTest, ClosingAnotherNoticeLeavesTheRunningRequestAlone) {
    CannedReply login{200, kLoginReply};
    login.delay = std::chrono::milliseconds(300);
    http.reply("POST", "/login/", login);
    ServerApi::send_onboard_device(Json{{"username", "anna"}, {"password", "secret"}});
    ApiRequest* request = current();
    QPointer<WaitForResponsePopup> waiting = qobject_cast<WaitForResponsePopup*>(request->waiting_popup());
    {
        // The missing network and the android device apply only inside this block, so just the
        // second request is refused while the login already under way goes on.
        test::FakeAndroidNetwork network(test::FakeAndroidNetwork::State::no_network);
        app->device = "android";
        ServerApi::send_list_backups();
        app->device = "linux";
    }
    // The refused request did not take the running login's place as the current one.
    EXPECT_EQ(current(), request);
    const auto shown = open_ones<WaitForResponsePopup>();
    ASSERT_EQ(shown.size(), 2u);
    // The order of the window's children is not relied on: the notice is whichever of the two is
    // not the login's popup.
    QPointer<WaitForResponsePopup> notice = shown.back() == waiting ? shown.front() : shown.back();
    EXPECT_EQ(notice->request(), nullptr);
    EXPECT_EQ(notice->text(), Trans::_("No network connection"));
    tap(notice->popup_button(), {5, 5});
    finish_fade();
    EXPECT_TRUE(notice.isNull());
    EXPECT_FALSE(request->is_cancelled());
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(app->is_user_logged_in());
    // The login's own popup survived the closing of the other notice and still receives its
    // outcome.
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->text(), Trans::_("Logged in as") + ": Anna K");
}

// ---- the login prompt ---------------------------------------------------------------------------

TEST_F(AccountPromptsTest, TheGuardShowsTheBoxWhenLoggedOutAndRunsTheActionWhenLoggedIn) {
    int runs = 0;
    // The same wrapper is called logged out and then logged in, which shows that the login state
    // is checked at each call and not when the wrapper is made.
    auto guarded = require_logged_user([&] { ++runs; });
    guarded();
    EXPECT_EQ(runs, 0);
    auto boxes = open_ones<NotLoggedInBox>();
    ASSERT_EQ(boxes.size(), 1u);
    NotLoggedInBox* box = boxes.front();
    EXPECT_EQ(box->title_label()->text(), "Warning");
    EXPECT_EQ(box->text(), "You have to be logged in");
    EXPECT_EQ(box->action_text(), "Log in");
    EXPECT_EQ(box->ok_text(), "Close");
    EXPECT_EQ(box->el_container()->objectName(), "login_required_popup_container");
    // The box goes without a fade here, so running the deletions is enough; box must not be used
    // after them.
    box->dismiss();
    deletions();

    log_in();
    guarded();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(open_ones<NotLoggedInBox>().empty());
}

TEST_F(AccountPromptsTest, EveryWayOfLeavingTheBox) {
    std::vector<QString> login_popups;
    struct Case {
        Way way;
        bool presenter;
        // How many login popups this way should ask for; the outer vector of the same name
        // collects the titles actually asked for.
        int login_popups;
    };
    const auto& ways = ways_to_dismiss();
    // The first two cases press the login button, with and without a presenter installed; the box
    // must close at once either way. The rest reuse the shared ways by index and must never open a
    // login popup.
    const std::vector<Case> cases = {
        {{"log in", [](PromptPopup& p, QWidget&) { tap(static_cast<NotLoggedInBox&>(p).login_button(), {5, 5}); }, false},
         true, 1},
        {{"log in before a login popup exists",
          [](PromptPopup& p, QWidget&) { tap(static_cast<NotLoggedInBox&>(p).login_button(), {5, 5}); }, false},
         false, 0},
        {ways[0], true, 0},  // Close
        {ways[1], true, 0},
        {ways[2], true, 0},
    };
    for (const Case& c : cases) {
        login_popups.clear();
        // Installed anew for each round and removed at its end. Both branches name the type
        // because a lambda and an empty presenter have no common type for the conditional; the
        // empty one stands for no login popup yet.
        const ScopedLoginPopupPresenter presenter(
            *app, c.presenter ? MainApp::LoginPopupPresenter([&](const QString& title) { login_popups.push_back(title); })
                              : MainApp::LoginPopupPresenter());
        app->show_not_logged_in();
        ASSERT_EQ(open_ones<NotLoggedInBox>().size(), 1u) << c.way.name;
        QPointer<NotLoggedInBox> box = open_ones<NotLoggedInBox>().front();
        c.way.leave(*box, window);
        EXPECT_EQ(login_popups.size(), static_cast<size_t>(c.login_popups)) << c.way.name;
        if (c.login_popups) {
            EXPECT_EQ(login_popups.front(), "Online account");
        }
        if (c.way.fades) {
            ASSERT_TRUE(box) << c.way.name;
            EXPECT_TRUE(box->is_closing()) << c.way.name;
            clock.advance(0.1);
            EXPECT_TRUE(box && box->isVisible()) << c.way.name << ": fading";
        } else {
            EXPECT_TRUE(!box || box->is_dismissed()) << c.way.name << ": gone at once";
        }
        finish_fade();
        EXPECT_TRUE(box.isNull()) << c.way.name;
    }
}

// ---- language -----------------------------------------------------------------------------------

TEST_F(AccountPromptsTest, ThePopupsSpeakTheCurrentLanguageAndTheirTitlesFollowASwitch) {
    app->_init_translations("EN");
    FakeRequest request;
    WaitForResponsePopup* waiting = open_popup(&request);
    EXPECT_EQ(waiting->title_label()->text(), "Loading");
    EXPECT_EQ(waiting->text(), "Please wait");

    // Switched while the waiting popup is open. Only its title is checked for following; the
    // translated texts and button labels are read from popups opened after the switch.
    app->_init_translations("PL");
    EXPECT_EQ(waiting->title_label()->text(), QString::fromUtf8("Ładowanie"));
    app->show_not_logged_in();
    NotLoggedInBox* box = open_ones<NotLoggedInBox>().front();
    EXPECT_EQ(box->title_label()->text(), "Uwaga");
    EXPECT_EQ(box->text(), QString::fromUtf8("Musisz być zalogowany"));
    EXPECT_EQ(box->action_text(), "Zaloguj");
    EXPECT_EQ(box->ok_text(), "Zamknij");
    WaitForResponsePopup* later = open_popup(nullptr);
    EXPECT_EQ(later->text(), QString::fromUtf8("Proszę czekać"));
    EXPECT_EQ(later->ok_text(), "Przerwij");

    app->_init_translations("DE");
    EXPECT_EQ(box->title_label()->text(), "Warnung");
    EXPECT_EQ(later->title_label()->text(), "Wird geladen");
    // Translations are looked up through a static call, so English is put back for whatever runs
    // next in this process.
    app->_init_translations("EN");
}

}  // namespace
}  // namespace rvx::test
