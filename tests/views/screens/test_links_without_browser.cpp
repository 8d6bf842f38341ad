// Every link of the program pressed where no browser opens it (the kiosk): a box tells the
// address instead, in the program's language, selectable on the desktop.
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

#include "appcode/const.h"
#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/about_screen.h"
#include "appcode/views/screens/screen_partners.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "online_ui_fixture.h"

namespace rvx::test {
namespace {

// The fake platform refuses to open addresses but still records the requests in opened_urls. That
// lets a test check both what the browser was asked for and which box came up afterwards.
class LinksWithoutBrowser : public OnlineUiTest {
protected:
    // The base set-up runs first because the lines after it change its app and platform. The
    // screens must be registered before a test opens them by name.
    void SetUp() override {
        OnlineUiTest::SetUp();
        ScreenHelper::register_screen<ScreenAbout>();
        ScreenHelper::register_screen<ScreenPartners>();
        platform.opens_urls = false;
        const char* logo = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGP438Cg4HAAAAohAqAUYSf5AAAAAElFTkSuQmCC";
        // One partner offered for EN, with the language set to EN below: this gives the partners
        // screen the tile that the last link case takes with at(0).
        app->partners_cached = Json{{"A", {{"langs", {"EN"}}, {"img", logo}, {"ext", "png"}, {"link", "https://a.example/"}}}};
        app->settings["lang"] = "EN";
    }
    // The open box that tells an address, if any.
    LinkNotOpenedBox* box() const {
        // A closing box is still a child of root while it fades, so being found is not enough; it
        // must be open and not on its way out.
        for (LinkNotOpenedBox* b : root->findChildren<LinkNotOpenedBox*>())
            if (b->is_open() && !b->is_closing()) return b;
        return nullptr;
    }
    // A mouse press and release on the link's underlined text, as a user makes them.
    static void press_link(HyperlinkLabel* link) {
        // Tries a grid of points, (1,1), (3,1), (5,1) and so on, row by row, and clicks the first
        // one that ref_at reports as "url". The click thus hits the link text wherever the font
        // and layout put it.
        for (int y = 1; y < link->height(); y += 2)
            for (int x = 1; x < link->width(); x += 2) {
                const QPoint at(x, y);
                if (link->ref_at(at) != "url") continue;
                QTest::mouseClick(link, Qt::LeftButton, {}, at);
                return;
            }
        // Reached only when no point matched. The failure names the label and does not stop the
        // test, so the check of opened_urls fails after it as well.
        ADD_FAILURE() << "no reference on " << link->text().toStdString();
    }
    // Where a link stands and how it is pressed.
    struct LinkCase {
        // The name is only for the failure trace. press both opens the place and presses the link.
        const char* name;
        std::function<void()> press;
        QString address;
    };
    template <class S>
    S* screen(const QString& name) {
        auto* s = open_screen<S>(name);
        EXPECT_NE(s, nullptr) << name.toStdString();
        return s;
    }
};

TEST_F(LinksWithoutBrowser, EveryLinkTellsItsAddress) {
    // Kept as lambdas so that a screen is opened when its case runs, not while the table is being
    // built; the cases thus have one screen at a time.
    const auto about = [this] { return screen<ScreenAbout>("screen_about"); };
    const auto partners = [this] { return screen<ScreenPartners>("screen_partners"); };
    const LinkCase cases[] = {
        {"Create account (login popup)",
         [this] { press_link(open_login_popup("Online account", root)->register_link()); }, PopupLoginForm::register_url},
        {"Buy me a coffee (about)", [&] { press_link(about()->donation_link()); }, buy_me_coffe_url},
        {"Suggestion / Report bug (about)", [&] { press_link(about()->report_link()); },
         QString::fromStdString(url("REPORT_BUG_OR_SUGGESTION"))},
        {"Buy me a coffee (partners)", [&] { press_link(partners()->donation_link()); }, buy_me_coffe_url},
        {"Become partner (partners)", [&] { press_link(partners()->partner_link()); },
         QString::fromStdString(url("BECOME_PARTNER"))},
        {"a partner's tile (partners)", [&] { click(partners()->tiles().at(0)); }, "https://a.example/"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below demands exactly one request and not just
        // that the address is among them.
        platform.opened_urls.clear();
        c.press();
        EXPECT_EQ(platform.opened_urls, std::vector<QString>{c.address});  // the browser was asked first
        // The box may be destroyed after OK, and a QPointer then reads as null. The wait further
        // down accepts either outcome, gone or merely closed.
        QPointer<LinkNotOpenedBox> told = box();
        ASSERT_NE(told, nullptr) << "nothing told the address";
        EXPECT_EQ(told->address(), c.address);
        EXPECT_EQ(told->title_label()->text(), "No web browser");
        EXPECT_EQ(told->message_label()->text(), "Open this address in a web browser:");
        EXPECT_GT(told->address_label()->height(), 0);  // laid out in the panel
        click(told->ok_button());
        EXPECT_TRUE(wait_until([&] { return !told || !told->is_open(); }));
        // The login popup is opened over root without a screen, so there may be nothing to close.
        if (ScreenHelper::opened_screen) ScreenHelper::close();
        // Overlays left under root are removed at once, so that the next case cannot find a box or
        // popup of this one.
        for (Overlay* o : root->findChildren<Overlay*>()) delete o;
    }
}

// With a browser, a link opens and tells nothing.
TEST_F(LinksWithoutBrowser, NoBoxWhenTheBrowserOpens) {
    // Reverses what SetUp chose, and has to come before the press because the platform is asked at
    // that moment.
    platform.opens_urls = true;
    press_link(screen<ScreenAbout>("screen_about")->report_link());
    EXPECT_EQ(platform.opened_urls.size(), 1u);
    EXPECT_EQ(box(), nullptr);
}

// The box's texts follow the program's language; its address is selectable with the mouse on
// the desktop kinds only.
TEST_F(LinksWithoutBrowser, BoxSpeaksTheProgramsLanguageAndIsSelectableOnTheDesktop) {
    // The kiosk and Android expect an address that cannot be selected, the three desktop systems
    // one that can. Language and device vary together, so each row checks both.
    struct Case {
        const char* lang;
        const char* device;
        QString title, message;
        bool selectable;
    };
    const Case cases[] = {
        {"EN", "linux", "No web browser", "Open this address in a web browser:", true},
        {"PL", "raspberry", QString::fromUtf8("Brak przeglądarki"), QString::fromUtf8("Otwórz ten adres w przeglądarce internetowej:"), false},
        {"DE", "windows", "Kein Webbrowser", QString::fromUtf8("Öffnen Sie diese Adresse in einem Webbrowser:"), true},
        {"EN", "macos", "No web browser", "Open this address in a web browser:", true},
        {"EN", "android", "No web browser", "Open this address in a web browser:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.device);
        // Device and language are set before the address is opened, as the box is made during that
        // call.
        app->device = c.device;
        app->_init_translations(c.lang);
        // False means that no browser took the address, which is the condition for the box to
        // exist.
        ASSERT_FALSE(open_web_address("https://example.org/", root));
        LinkNotOpenedBox* told = box();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->title_label()->text(), c.title);
        EXPECT_EQ(told->message_label()->text(), c.message);
        EXPECT_EQ(told->address(), "https://example.org/");
        EXPECT_EQ(told->address_label()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), c.selectable);
        // Deleted outright instead of pressing OK: no fade to wait for, and the next box() finds
        // the new box and not this one.
        delete told;
    }
}

}  // namespace
}  // namespace rvx::test
