// The partners screen with real widgets, its list fetched from a loopback server.
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <gmock/gmock.h>

#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/views/screens/screen_partners.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "online_ui_fixture.h"
#include "support/android_network.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

// A PNG of 2 x 1 pixels.
const char* const kLogo = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGP438Cg4HAAAAohAqAUYSf5AAAAAElFTkSuQmCC";

// Builds one record of the reply. The logo is the same for all, so tests vary only the languages
// that decide where a partner is listed, the link and the file extension.
Json partner(Json langs, const std::string& link = "https://partner.example/", const std::string& ext = "png") {
    return Json{{"langs", std::move(langs)}, {"img", kLogo}, {"ext", ext}, {"link", link}};
}

class ScreenPartnersTest : public OnlineUiTest {
protected:
    void SetUp() override {
        OnlineUiTest::SetUp();
        ScreenHelper::register_screen<ScreenPartners>();
        app->settings["lang"] = "PL";
    }
    // Has to be called before the opening that should receive it, since the screen asks for its
    // list when it opens.
    void serve(const Json& result) {
        http.reply("GET", "/partners/list/", CannedReply{200, Json{{"result", result}}.dump()});
    }
    // Opens the screen and waits for the list, when one is asked for.
    ScreenPartners* open() {
        // The request before the opening is remembered because an opening served from the cache
        // starts none. Without the comparison, the helper would wait on a request that belongs to
        // an earlier opening.
        const QObject* before = app->current_request.data();
        auto* screen = open_screen<ScreenPartners>("screen_partners");
        if (screen && current() && current() != before) wait_done();
        return screen;
    }
    static std::vector<std::string> links(const ScreenPartners& screen) {
        std::vector<std::string> out;
        for (ClickableImageBox* tile : screen.tiles()) out.push_back(tile->url().toStdString());
        return out;
    }
    // A is listed for PL and EN, B for EN only. With the fixture's PL the screen therefore shows A
    // alone, and with EN or the toggle down it shows both.
    static Json two_partners() {
        return Json{{"A", partner({"PL", "EN"}, "https://a.example/")}, {"B", partner({"EN"}, "https://b.example/")}};
    }
};

TEST_F(ScreenPartnersTest, ShowsTheLanguagesPartnersAndAllWithTheToggle) {
    serve(two_partners());
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(popup().closed);  // listed: the waiting popup closes without a message
    EXPECT_THAT(links(*screen), ElementsAre("https://a.example/"));
    click(screen->toggle());
    EXPECT_EQ(screen->toggle()->state(), "down");
    EXPECT_THAT(links(*screen), ElementsAre("https://a.example/", "https://b.example/"));
    click(screen->toggle());
    EXPECT_THAT(links(*screen), ElementsAre("https://a.example/"));
    // Still one request after two toggles: the list is filtered from what was already fetched.
    EXPECT_EQ(http.requests().size(), 1u);

    const ClickableImageBox* tile = screen->tiles().front();
    EXPECT_EQ(tile->width(), tile->height());
    EXPECT_EQ(tile->height(), screen->tile_area()->height() - 30);
    // The logo is decoded into a file directly inside the temporary directory, and the tile draws
    // from that file.
    EXPECT_EQ(QFileInfo(tile->source()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
}

// The header is as high as the other secondary screens' (their 46 dp), at the desktop's size and
// the kiosk's, though the link row below takes its fixed height first.
TEST_F(ScreenPartnersTest, HeaderIsAsHighAsTheOtherScreens) {
    serve(two_partners());
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    auto* header = screen->findChild<ScreenHeader*>();
    ASSERT_NE(header, nullptr);
    for (const QSize size : {QSize(800, 360), QSize(480, 320)}) {
        root->resize(size);
        // The manager is given the new size explicitly, and the events are handled before
        // measuring, so that the header's height is that of the finished layout.
        sm->setGeometry(root->rect());
        process_events();
        EXPECT_EQ(header->height(), static_cast<int>(dp(ScreenHeader::MAX_HEIGHT_DP))) << size.width();
    }
}

TEST_F(ScreenPartnersTest, HostileNamesAndLinksStayHarmless) {
    // Each record tries something different: names that look like paths or markup, links with
    // schemes other than web ones, and an extension that contains a path.
    serve(Json{{"../../escape", partner({"PL"}, "https://a.example/offer")},
               {"<img src=x>", partner({"PL"}, "javascript:alert(1)")},
               {"/etc/passwd", partner({"PL"}, "file:///etc/passwd")},
               {"ext", partner({"PL"}, "https://d.example/", "../../sh")}});
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->tiles().size(), 3u);  // no logo file can be made for a foreign extension
    for (ClickableImageBox* tile : screen->tiles()) {
        // The partner's name must not steer where the file goes: even "../../escape" has to end up
        // directly in the temporary directory.
        EXPECT_EQ(QFileInfo(tile->source()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(tile->source()).isFile());
        click(tile);
    }
    EXPECT_THAT(platform.opened_urls, ElementsAre("https://a.example/offer"));  // only web addresses open
}

TEST_F(ScreenPartnersTest, DraggingTheTilesScrollsThemAndOpensNothing) {
    // Eight tiles are wider than the area, which the check on the bar's maximum confirms; with
    // nothing to scroll, the drag would prove nothing.
    Json many = Json::object();
    for (int i = 0; i < 8; ++i) many["P" + std::to_string(i)] = partner({"PL"}, "https://p" + std::to_string(i) + ".example/");
    serve(many);
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->tiles().size(), 8u);
    QScrollBar* bar = screen->tile_area()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ScopedManualClock clock;
    QWidget* tile = screen->tiles().at(1);
    finger_drag(tile, tile->rect().center(), QPoint(-200, 0), 20, clock);
    ASSERT_TRUE(scroller_rests(screen->tile_area()->viewport()));
    // A drag of 200 pixels to the left may lose some distance before scrolling begins, hence the
    // lower bound of 150. The upper bound of 200 shows that the tiles did not run on after the
    // finger was lifted.
    EXPECT_GT(bar->value(), 150);
    EXPECT_LE(bar->value(), 200);
    EXPECT_TRUE(platform.opened_urls.empty());
    // The tile took the press that began the drag, so it must not stay pressed once the drag has
    // become a scroll.
    EXPECT_FALSE(static_cast<QAbstractButton*>(tile)->isDown());

    // The mouse drags back, on the tile it went down on.
    const int dragged_to = bar->value();
    mouse_drag(tile, tile->rect().center(), QPoint(100, 0), 10, clock);
    ASSERT_TRUE(scroller_rests(screen->tile_area()->viewport()));
    EXPECT_LT(bar->value(), dragged_to - 50);
    EXPECT_TRUE(platform.opened_urls.empty());

    // The partners come in name order, so index 3 is "P3" and its link is p3.example.
    ClickableImageBox* shown = screen->tiles().at(3);  // a tap still opens
    tap(shown, shown->rect().center());
    EXPECT_EQ(platform.opened_urls, std::vector<QString>{"https://p3.example/"});
}

TEST_F(ScreenPartnersTest, ASecondOpeningDrawsFromTheCacheWithTheToggleUp) {
    serve(two_partners());
    ScreenPartners* first = open();
    ASSERT_NE(first, nullptr);
    // The toggle is left down on purpose, so that "normal" on the second screen shows the state is
    // not carried over.
    click(first->toggle());
    const QString logo = first->tiles().front()->source();
    // The modification time is kept to show later that the second opening reuses the logo file and
    // does not write it again.
    const QDateTime written = QFileInfo(logo).lastModified();
    click(first->header()->back_button());
    // Waits for the transition to end as well as for the hub to be current, so the next opening
    // does not start in the middle of it.
    ASSERT_TRUE(wait_until([this] { return sm->current() == "hub" && !sm->transition_running(); }));

    app->settings["lang"] = "EN";  // switched during the run
    ScreenPartners* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->toggle()->state(), "normal");
    EXPECT_FALSE(second->show_all());
    // Both partners appear with the toggle up, because the cached list is filtered by the language
    // of the moment, now EN, and not by the one it was fetched under.
    EXPECT_THAT(links(*second), ElementsAre("https://a.example/", "https://b.example/"));
    EXPECT_EQ(http.requests().size(), 1u);  // no second request
    EXPECT_EQ(second->tiles().front()->source(), logo);
    EXPECT_EQ(QFileInfo(logo).lastModified(), written);
}

TEST_F(ScreenPartnersTest, NothingIsCachedWhenTheListIsEmptyOrFails) {
    serve(Json::object());
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->tiles().empty());
    click(screen->header()->back_button());
    ASSERT_TRUE(wait_until([this] { return sm->current() == "hub" && !sm->transition_running(); }));

    http.reply("GET", "/partners/list/", CannedReply{503, "down", "text/plain"});
    screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(popup().text, "NO RESPONSE FROM SERVER");
    EXPECT_TRUE(screen->tiles().empty());
    click(screen->toggle());  // no list to draw: nothing happens
    EXPECT_TRUE(screen->tiles().empty());
    EXPECT_TRUE(app->partners_cached.is_null() || app->partners_cached.empty());
    // Two openings made two requests: the empty list of the first was not kept, or the second
    // would have been drawn without asking.
    EXPECT_EQ(http.requests().size(), 2u);
}

// The reply that ended the program: {"result": {"p": [[[...]]]}}. Past the depth limit it is no
// list; at the limit the record that cannot make a tile is left out and the rest is drawn.
TEST_F(ScreenPartnersTest, ADeepReplyLeavesTheScreenRunning) {
    const std::string good = R"("A": )" + partner({"PL"}, "https://a.example/").dump();
    // The order matters: the reply that is too deep leaves nothing cached, so the second opening
    // asks again. The other way round, it would draw from the cache and never receive the deep
    // reply.
    for (const std::size_t depth : {std::size_t{100000}, JSON_DEPTH_LIMIT}) {
        SCOPED_TRACE(depth);
        // The outer object and the "result" object are two levels already, so depth - 2 nested
        // arrays bring the whole reply to exactly `depth`.
        http.reply("GET", "/partners/list/",
                   CannedReply{200, R"({"result": {)" + good + R"(, "p": )" + nested_arrays(depth - 2) + "}}",
                               "application/json", {{"Connection", "close"}}});
        ScreenPartners* screen = open();
        ASSERT_NE(screen, nullptr);
        if (depth == JSON_DEPTH_LIMIT) {
            EXPECT_TRUE(popup().closed);
            EXPECT_THAT(links(*screen), ElementsAre("https://a.example/"));
        } else {
            // Past the limit the reply is refused as a whole, so even the good partner A gets no
            // tile.
            EXPECT_EQ(popup().text, "UNKNOWN");
            EXPECT_TRUE(screen->tiles().empty());
        }
        click(screen->header()->back_button());
        ASSERT_TRUE(wait_until([this] { return sm->current() == "hub" && !sm->transition_running(); }));
    }
}

TEST_F(ScreenPartnersTest, ANetworkQueryThatFailsCountsAsNoNetwork) {
    serve(two_partners());
    app->device = "android";
    platform.name = "android";
    test::FakeAndroidNetwork network(test::FakeAndroidNetwork::State::query_fails);
    ScreenPartners* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(popup().text, "No network connection");
    EXPECT_EQ(popup().ok_text, "ok");
    // The network query comes before the request, so its failure means the server is never asked.
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(screen->tiles().empty());
}

TEST_F(ScreenPartnersTest, TheDonationLinkHidesWhereDonationsAreDisabled) {
    for (bool disabled : {false, true}) {
        app->disabled_features.clear();
        if (disabled) app->disabled_features.push_back("donations");
        ScreenPartners screen;
        // One expectation covers both rounds: the block must have shown children when donations
        // are allowed and none when they are disabled.
        EXPECT_EQ(screen.donation_block()->shown_children().empty(), disabled);
        EXPECT_EQ(screen.partner_link()->text(), "[ref=url][u]Become partner[/u][/ref]");
        EXPECT_EQ(screen.partner_link()->url, ScreenPartners::become_partner_url);
        // The link keeps its address in both rounds; disabling donations only hides it.
        EXPECT_EQ(screen.donation_link()->url, buy_me_coffe_url);
    }
}

}  // namespace
}  // namespace rvx::test
