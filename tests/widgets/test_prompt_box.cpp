#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <stdexcept>

#include "appcode/utils/clock.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

struct MessageCase {
    const char* errors_json;
    const char* message;
};

class ErrorsListing : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorsListing, FollowsTheEntriesInOrder) {
    const Json errors = Json::parse(GetParam().errors_json);
    EXPECT_EQ(errors_message(errors), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorsListing,
    ::testing::Values(
        MessageCase{R"({"name": "required", "tempo_normal": "invalid_value"})",
                    "name - required\ntempo_normal - invalid_value\n"},
        MessageCase{R"({"song is used in": ["Gig 1", "Rehearsal"]})", "song is used in:\nGig 1\nRehearsal\n"},
        MessageCase{R"({"empty": []})", "empty:\n\n"}, MessageCase{R"({"": "Cannot connect footswitch"})", " - Cannot connect footswitch\n"},
        MessageCase{R"({"count": 3, "flag": true, "none": null})", "count - 3\nflag - True\nnone - None\n"},
        MessageCase{R"({})", ""}));

// A form with a Save button, covered by a box.
class PromptTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        form.resize(600, 400);
        save = new ButtonGreen("Save", &form);
        save->setGeometry(0, 350, 120, 50);  // lies outside the box's panel
        save->bind_press([this] { ++saves; });
        rvx::test::show_and_wait(&form);
    }
    // Runs the fade to its end.
    void finish_fade() {
        clock.advance(Overlay::FADE_SECONDS + 0.01);
        rvx::test::process_events();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ScopedManualClock clock;
    QWidget form;
    ButtonGreen* save = nullptr;
    int saves = 0;
};

// The answer buttons show their captions in the language of the moment; a caption set by code
// stays through a switch.
TEST_F(PromptTest, AnswerCaptionsFollowTheLanguageUntilCodeSetsOne) {
    app->_init_translations("EN");
    QPointer<ConfirmBox> confirm = new ConfirmBox("Delete?");
    confirm->open(&form);
    QPointer<ErrorsBox> errors = new ErrorsBox("Errors");
    errors->open(&form);
    QPointer<ErrorsBox> told = new ErrorsBox("Errors");
    told->open(&form);
    told->set_ok_text("Got it");
    app->_init_translations("DE");
    EXPECT_EQ(confirm->cancel_text(), "Abbrechen");
    EXPECT_EQ(confirm->ok_text(), "OK");
    EXPECT_EQ(errors->ok_text(), "OK");
    EXPECT_EQ(told->ok_text(), "Got it");
    confirm->set_cancel_text("No");
    app->_init_translations("EN");
    EXPECT_EQ(confirm->cancel_text(), "No");
    EXPECT_EQ(told->ok_text(), "Got it");
}

TEST_F(PromptTest, ConfirmRunsItsActionOnceWithItsArguments) {
    std::vector<Json> calls;
    int cancels = 0;
    QPointer<ConfirmBox> box = new ConfirmBox(
        "Delete?", [&](const Json& args) { calls.push_back(args); }, [&] { ++cancels; }, Json{{"confirmed", true}});
    box->open(&form);
    EXPECT_EQ(box->ok_text(), "OK");
    EXPECT_EQ(box->cancel_text(), "Cancel");
    EXPECT_EQ(box->geometry(), form.rect());

    rvx::test::tap(box->ok_button(), {5, 5});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Json{{"confirmed", true}}));
    EXPECT_TRUE(box->is_closing());
    // Presses during the fade do nothing, and neither does another close.
    box->ok();
    box->cancel();
    rvx::test::tap(box->ok_button(), {5, 5});
    box->close();
    clock.advance(0.1);
    EXPECT_NEAR(box->opacity(), 0.5, 0.05);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(cancels, 0);
    finish_fade();
    EXPECT_TRUE(box.isNull());
}

TEST_F(PromptTest, CancelWithoutActionOnlyFadesOut) {
    int confirms = 0;
    QPointer<ConfirmBox> box = new ConfirmBox("Overwrite?", [&](const Json&) { ++confirms; });
    box->open(&form);
    QTest::mousePress(box->cancel_button(), Qt::LeftButton);  // acts on the press
    EXPECT_TRUE(box->is_closing());
    finish_fade();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(confirms, 0);
}

TEST_F(PromptTest, FailingActionIsReportedAndTheBoxStillCloses) {
    std::vector<QString> shown;
    const ScopedErrorPresenter presenter(*app, [&](const QString&, const QString& message) { shown.push_back(message); });
    QPointer<ConfirmBox> box = new ConfirmBox("Delete?", [](const Json&) { throw std::runtime_error("locked"); });
    box->open(&form);
    box->ok();
    ASSERT_TRUE(rvx::test::wait_until([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.front(), "locked");
    finish_fade();
    EXPECT_TRUE(box.isNull());
}

TEST_F(PromptTest, BoxesBlockTouchesToTheFormBeneath) {
    auto* confirm = new ConfirmBox("Delete?");
    confirm->open(&form);
    const QPoint on_save = save->geometry().center();
    rvx::test::tap(&form, on_save);
    QTest::mouseClick(&form, Qt::LeftButton, {}, on_save);
    EXPECT_EQ(saves, 0);
    confirm->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* errors = new ErrorsBox("Errors", Json{{"name", "required"}});
    errors->open(&form);
    rvx::test::tap(&form, on_save);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(errors->message(), "name - required\n");
    errors->ok();
    finish_fade();
    rvx::test::tap(&form, on_save);
    EXPECT_EQ(saves, 1);  // the form answers again once the box is gone
}

// Widgets inside an overlay that take the mouse only (a text input, a beat dot) answer a finger:
// Qt makes mouse events of the touch for them. The veil, the panel and the buttons still keep every
// touch from what lies beneath.
TEST_F(PromptTest, AFingerReachesTheMouseOnlyWidgetsOfABox) {
    auto* box = new PromptBox;
    auto* name = new QLineEdit(box->panel());
    box->column()->addWidget(name);
    auto* inner = new ConfirmBox("Overwrite?");
    box->open(&form);
    rvx::test::process_events();
    EXPECT_FALSE(name->hasFocus());
    rvx::test::tap(name, name->rect().center());
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClicks(name, "Gig");
    EXPECT_EQ(name->text(), "Gig");
    rvx::test::tap(&form, save->geometry().center());  // on the veil
    rvx::test::tap(box->panel(), QPoint(2, 2));       // on the panel
    EXPECT_EQ(saves, 0);
    // A box over the box: its own buttons answer, the input beneath it gets nothing.
    inner->open(box);
    rvx::test::process_events();
    name->clearFocus();
    rvx::test::tap(&form, name->mapTo(&form, name->rect().center()));
    EXPECT_FALSE(name->hasFocus());
    bool answered = false;
    inner->confirm_action = [&](const Json&) { answered = true; };
    rvx::test::tap(inner->ok_button(), inner->ok_button()->rect().center());
    EXPECT_TRUE(answered);
    EXPECT_EQ(saves, 0);
}

// An error listing taller than the box's share of a small screen (the kiosk) grows the panel, so
// every line shows.
TEST_F(PromptTest, APanelGrowsToItsContentOnASmallScreen) {
    form.resize(480, 320);
    auto* box = new ErrorsBox("Errors", Json{{"name", "required"}, {"tempo_normal", "required"},
                                             {"tempo_concert", "required"}});
    box->open(&form);
    rvx::test::process_events();
    Label* message = box->message_label();
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_GT(box->panel()->height(), static_cast<int>(320 * 0.66));
    EXPECT_LE(box->panel()->height(), 320);
    form.resize(800, 600);  // room enough: the share
    rvx::test::process_events();
    EXPECT_EQ(box->panel()->height(), static_cast<int>(600 * 0.66));
}

// A box that goes leaves no focus behind: Qt would hand it on to the next widget of the window, a
// text input beneath (on the kiosk the on-screen keyboard would open).
TEST_F(PromptTest, ClosingABoxMovesTheFocusToNothingBeneath) {
    save->setFocusPolicy(Qt::NoFocus);  // the input is the form's only focusable widget
    auto* name = new QLineEdit(&form);
    name->setGeometry(200, 350, 200, 30);
    name->show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* errors = new ErrorsBox("Errors", Json{{"name", "required"}});
    errors->open(&form);
    ASSERT_TRUE(errors->hasFocus());
    QTest::mouseClick(errors->ok_button(), Qt::LeftButton);
    finish_fade();
    EXPECT_FALSE(name->hasFocus());
    auto* confirm = new ConfirmBox("Delete?");
    confirm->open(&form);
    confirm->dismiss();
    EXPECT_FALSE(name->hasFocus());
    // A focus the box did not hold stays where it is.
    name->setFocus();
    auto* other = new ConfirmBox("Overwrite?");
    other->open(&form);
    name->setFocus();  // taken back beneath, as by code
    other->dismiss();
    EXPECT_TRUE(name->hasFocus());
}

TEST_F(PromptTest, ShowErrorOpensTheMainScreenBoxWhichClosesOnlyFromItsButton) {
    install_error_box(&form);
    app->show_error("Cannot connect footswitch");
    ErrorsBoxMainScreen* box = nullptr;
    ASSERT_TRUE(rvx::test::wait_until([&] { return (box = form.findChild<ErrorsBoxMainScreen*>()) != nullptr; }));
    QPointer<ErrorsBoxMainScreen> guard(box);
    EXPECT_EQ(box->text(), "Errors");
    EXPECT_EQ(box->message(), " - Cannot connect footswitch\n");
    EXPECT_TRUE(box->isVisible());

    rvx::test::tap(&form, save->geometry().center());
    rvx::test::tap(&form, {300, 10});
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(box->is_closing());

    auto* ok = box->findChild<Button*>("close_error_main_button");
    ASSERT_NE(ok, nullptr);
    rvx::test::touch_down(ok, {5, 5});
    EXPECT_TRUE(box->is_closing());
    rvx::test::touch_up(ok, {5, 5});
    finish_fade();
    EXPECT_TRUE(guard.isNull());
}

// A press repeated while its error box is up (play with no audio output) stacks no second box.
TEST_F(PromptTest, AnErrorToldAgainWhileItsBoxIsUpAddsNoBox) {
    install_error_box(&form);
    auto open_boxes = [&] {
        int n = 0;
        for (auto* box : form.findChildren<ErrorsBoxMainScreen*>()) n += box->is_open() && !box->is_closing();
        return n;
    };
    for (int press = 0; press < 3; ++press) {
        app->show_error("The click cannot play");
        rvx::test::process_events();
    }
    EXPECT_EQ(open_boxes(), 1);
    app->show_error("Cannot connect footswitch");  // another error has a box of its own
    rvx::test::process_events();
    EXPECT_EQ(open_boxes(), 2);

    for (auto* box : form.findChildren<ErrorsBoxMainScreen*>())
        if (box->message().contains("click")) box->ok();
    app->show_error("The click cannot play");  // told again after its box was closed: shown again
    rvx::test::process_events();
    EXPECT_EQ(open_boxes(), 2);
    finish_fade();
    EXPECT_EQ(form.findChildren<ErrorsBoxMainScreen*>().size(), 2);
}

TEST_F(PromptTest, OverlayDismissesOnOutsideTouchAndEscapeWhenAsked) {
    struct Case {
        bool auto_dismiss;
        bool escape;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        QPointer<Overlay> overlay = new Overlay;
        auto* content = new QWidget(overlay);
        content->setGeometry(100, 100, 200, 100);
        overlay->set_content(content);
        overlay->set_auto_dismiss(c.auto_dismiss);
        overlay->set_dismiss_on_escape(c.escape);
        overlay->open(&form);
        rvx::test::tap(overlay, {150, 150});  // inside the content: stays
        EXPECT_TRUE(overlay->is_open());
        rvx::test::tap(overlay, {10, 10});
        auto is_open = [&] { return overlay && overlay->is_open(); };
        EXPECT_EQ(is_open(), !c.auto_dismiss);
        QTest::keyClick(save, Qt::Key_Escape);  // focus beneath: the overlay still takes Escape
        EXPECT_EQ(is_open(), !c.auto_dismiss && !c.escape);
        EXPECT_EQ(saves, 0);
        if (overlay) overlay->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(overlay.isNull());
    }
}

TEST_F(PromptTest, OverlayFollowsTheSizeOfWhatItCovers) {
    auto* box = new ErrorsBox("Errors");
    box->open(&form);
    form.resize(800, 500);
    rvx::test::process_events();
    EXPECT_EQ(box->geometry(), form.rect());
    EXPECT_EQ(box->content()->width(), static_cast<int>(800 * 0.66));
    box->dismiss();
}

namespace {
// A popup built on the prompt-box base as the login prompt and the waiting popup are: a window
// title, a message, buttons acting on release, dismissed by an outside touch or Escape; one answer
// dismisses at once (log in), the other fades out, and the very end is the popup's own.
class PopupOnTheBase : public PromptBox {
public:
    PopupOnTheBase() {
        set_panel_size(0.8, 0.8);
        set_auto_dismiss(true);
        set_dismiss_on_escape(true);
        add_window_title("Loading");
        message = add_message("Please wait");
        login = add_answer(new Button("Log in"), [this] { dismiss(); }, Acts::on_release);
        abort = add_answer(new Button("Abort"), {}, Acts::on_release);
    }
    Label* message;
    Button* login;
    Button* abort;
    int ends = 0;

protected:
    void after_close() override {
        ++ends;
        PromptBox::after_close();
    }
};
}  // namespace

TEST_F(PromptTest, PopupsDeriveFromTheBaseWithTheirOwnEnd) {
    QPointer<PopupOnTheBase> popup = new PopupOnTheBase;
    popup->open(&form);
    rvx::test::process_events();
    EXPECT_EQ(popup->content()->geometry(), QRect(60, 40, 480, 320));
    rvx::test::touch_down(popup->abort, {5, 5});
    EXPECT_FALSE(popup->is_closing()) << "acts on the release";
    rvx::test::touch_up(popup->abort, {5, 5});
    EXPECT_TRUE(popup->is_closing());
    EXPECT_FALSE(popup->login->isEnabled()) << "answered once";
    rvx::test::tap(popup->abort, {5, 5});
    popup->answer();
    clock.advance(0.1);
    EXPECT_NEAR(popup->opacity(), 0.5, 0.05);
    EXPECT_EQ(saves, 0);
    clock.advance(Overlay::FADE_SECONDS);
    EXPECT_EQ(popup->ends, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(PromptTest, PopupOnTheBaseLeavesAtOnceWithoutItsEnd) {
    struct Case {
        const char* how;
        std::function<void(PopupOnTheBase&)> leave;
    };
    const Case cases[] = {
        {"log in", [](PopupOnTheBase& p) { rvx::test::tap(p.login, {5, 5}); }},
        {"outside touch", [](PopupOnTheBase& p) { rvx::test::tap(&p, {10, 10}); }},
        {"escape", [this](PopupOnTheBase&) { QTest::keyClick(save, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        QPointer<PopupOnTheBase> popup = new PopupOnTheBase;
        popup->open(&form);
        int ends = -1;
        QObject::connect(popup, &Overlay::dismissed, [&] { ends = popup->ends; });
        c.leave(*popup);
        EXPECT_EQ(ends, 0) << c.how;
        EXPECT_FALSE(popup && popup->is_closing()) << c.how;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull()) << c.how;
        clock.advance(1.0);
    }
    EXPECT_EQ(saves, 0);
}
