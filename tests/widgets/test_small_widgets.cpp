/*
 * Exercises the toolkit's small widgets through their public calls: a block that hides and
 * restores its children, link labels, a partner tile, a spacer and the font fitting of labels. The
 * tests run on the WidgetTest fixture, which gives them fresh density, font scale and an
 * application object whose translation table they may replace. Where links are opened, a recording
 * platform collects the addresses, so the checks read a list. Visibility and fitting depend on
 * being shown, so the order of show, resize and set calls is part of what is checked. The fitting
 * tests compare the chosen size with an independent search or with the lines really drawn.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cmath>

#include "appcode/utils/platform.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

// Keeps the order of the input, so comparing the result with a literal list checks order and
// duplicates as well as membership. The pointers must not be null.
std::vector<QString> names(const std::vector<QWidget*>& widgets) {
    std::vector<QString> out;
    for (QWidget* w : widgets) out.push_back(w->objectName());
    return out;
}

// The same string serves as text and as object name, and the object name is what names() reads
// back. The label has no parent until it is handed to a block.
QLabel* child(const char* name) {
    auto* l = new QLabel(name);
    l->setObjectName(name);
    return l;
}

}  // namespace

TEST_F(WidgetTest, IfBlockHidesAndRestoresChildrenInOrder) {
    QWidget window;
    // Parented to the window on the stack, so the window's destructor deletes the block when the
    // test ends.
    auto* block = new IfBlock(&window);
    block->add_widget(child("a"));
    block->add_widget(child("b"));
    block->add_widget(child("c"));
    // In Qt a widget counts as visible only when its ancestors are shown too, so without this the
    // EXPECT_TRUE checks on isVisible() below would fail.
    rvx::test::show_and_wait(&window);
    // The second round starts from a restored block, so children doubled, dropped or reordered by
    // the first restore would show up here.
    for (int round = 0; round < 2; ++round) {
        block->set_should_display(false);
        EXPECT_TRUE(block->shown_children().empty());
        EXPECT_EQ(names(block->saved_children()), (std::vector<QString>{"a", "b", "c"}));
        for (QWidget* w : block->saved_children()) EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(block->isVisible());  // the block keeps its place
        block->set_should_display(true);
        EXPECT_EQ(names(block->shown_children()), (std::vector<QString>{"a", "b", "c"}));
        for (QWidget* w : block->shown_children()) EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(WidgetTest, IfBlockLosesNothingAddedWhileHidden) {
    QWidget window;
    auto* block = new IfBlock(&window);
    block->add_widget(child("a"));
    block->add_widget(child("b"));
    rvx::test::show_and_wait(&window);
    block->set_should_display(false);
    // A QPointer turns null if the widget is destroyed, so it does not dangle should the block
    // delete the late child.
    QPointer<QWidget> late = child("late");
    block->add_widget(late);
    // Hiding applies to the children present at that moment: one added afterwards is on show at
    // once. The restore then puts the saved a and b ahead of it, and the next hide saves all
    // three.
    EXPECT_TRUE(late->isVisible());
    block->set_should_display(true);
    EXPECT_EQ(names(block->shown_children()), (std::vector<QString>{"a", "b", "late"}));
    block->set_should_display(false);
    EXPECT_EQ(names(block->saved_children()), (std::vector<QString>{"a", "b", "late"}));
}

TEST_F(WidgetTest, IfBlockBuiltHiddenShowsNothing) {
    QWidget window;
    auto* block = new IfBlock(&window);
    block->add_widget(child("donate"));
    // Called before the window's first show. Showing a parent also shows children that were not
    // explicitly hidden, so the saved child has to stay out of that.
    block->set_should_display(false);
    rvx::test::show_and_wait(&window);
    EXPECT_FALSE(block->saved_children().front()->isVisible());
}

TEST_F(WidgetTest, HyperlinkOpensOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/donate", true}, Case{"http://example.org", true},
                          Case{"HTTPS://example.org/a?b=c", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"mailto:a@example.org", false},
                          Case{"example.org", false}, Case{"", false}, Case{"http://", false},
                          Case{"intent://x#Intent;end", false}}) {
        // Made anew for each case so that the list starts empty. With one shared recorder the
        // third case would count 3 addresses where 1 is expected.
        ScopedRecordingPlatform platform;
        HyperlinkLabel link("[ref=url][u]Donate[/u][/ref]");
        link.url = c.url;
        link.on_ref_press("url");
        EXPECT_EQ(platform.opened_urls.size(), c.opens ? 1u : 0u) << c.url;
    }
}

TEST_F(WidgetTest, HyperlinkActsOnTheReferenceThatIsTouched) {
    ScopedRecordingPlatform platform;
    QWidget window;
    window.resize(300, 60);
    auto* link = new HyperlinkLabel("[ref=url][u]Site[/u][/ref]", &window);
    link->setGeometry(0, 0, 300, 60);
    link->url = "https://example.org";
    auto* action = new HyperlinkLabel("[ref=action][u]Rate[/u][/ref] [ref=other]x[/ref]", &window);
    action->setGeometry(0, 0, 300, 60);
    // Both labels cover the same rectangle, and the later sibling is stacked on top, so left
    // visible it would take the taps meant for link.
    action->hide();
    int ran = 0;
    action->custom_action = [&] { ++ran; };
    rvx::test::show_and_wait(&window);

    // The label is 300 wide but its short text sits at the left, so x = 280 meets no reference
    // while x = 8 lands on the word.
    rvx::test::tap(link, {280, 30});  // beside the text
    EXPECT_TRUE(platform.opened_urls.empty());
    rvx::test::tap(link, {8, 30});
    EXPECT_EQ(platform.opened_urls, std::vector<QString>{"https://example.org"});

    // Called directly because a hidden label receives no taps. The custom action answers to the
    // reference "action" and ignores "other".
    action->on_ref_press("other");
    EXPECT_EQ(ran, 0);
    action->on_ref_press("action");
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(link->text(), "[ref=url][u]Site[/u][/ref]");
}

TEST_F(WidgetTest, PartnerTileOpensItsLinkOnRelease) {
    ScopedRecordingPlatform platform;
    ClickableImageBox tile("https://partner.example", "/nonexistent.png");
    // Without a position QTest uses the widget's centre, so the press and the release both fall
    // inside the tile.
    QTest::mousePress(&tile, Qt::LeftButton);
    EXPECT_TRUE(platform.opened_urls.empty());
    QTest::mouseRelease(&tile, Qt::LeftButton);
    EXPECT_EQ(platform.opened_urls, std::vector<QString>{"https://partner.example"});
}

TEST_F(WidgetTest, SpacerPaintsOnlyInDebug) {
    Spacer spacer;
    spacer.resize(20, 20);
    const QColor off = spacer.grab().toImage().pixelColor(10, 10);
    // Leaves room for the comparison below: if the red channel were already 255 with debug off, it
    // could not rise.
    EXPECT_NE(off.red(), 255);
    spacer.set_debug(true);
    QImage on = spacer.grab().toImage();
    EXPECT_GT(on.pixelColor(10, 10).red(), off.red());
}

TEST_F(WidgetTest, LinkCaptionFollowsTheLanguage) {
    auto english = std::make_shared<TransDict>();
    english->insert("Create account", "Create account");
    app->set_trans(english);
    HyperlinkLabel link;
    link.bind_link_text("Create account");
    EXPECT_EQ(link.text(), "[ref=url][u]Create account[/u][/ref]");
    auto polish = std::make_shared<TransDict>();
    polish->insert("Create account", "Utwórz konto");
    app->set_trans(polish);
    // Called after the table is swapped, so the caption is looked up again. The label has to
    // remember the id "Create account", not the text it last showed, to arrive at the Polish
    // caption.
    reset_all_labels();
    EXPECT_EQ(link.text(), "[ref=url][u]Utwórz konto[/u][/ref]");
}

TEST_F(WidgetTest, LinkCaptionCarriesItsReference) {
    auto table = std::make_shared<TransDict>();
    table->insert("Rate Rytmovex", "Rate Rytmovex");
    app->set_trans(table);
    int actions = 0;
    HyperlinkLabel link;
    link.custom_action = [&] { ++actions; };
    link.bind_link_text("Rate Rytmovex", "action");
    EXPECT_EQ(link.text(), "[ref=action][u]Rate Rytmovex[/u][/ref]");
    // Feeds the result of the hit test into the press handler, so the count reaches 1 only if the
    // point 5 pixels in, at half height, really finds "action".
    link.on_ref_press(link.ref_at(QPoint(5, link.height() / 2)));
    EXPECT_EQ(actions, 1);
}

// fit_font_size takes the largest size of the steps that fits the label's text box both ways.
struct FitCase {
    // Becomes the test's name after its spaces are replaced, so it must stay unique among the
    // cases even then.
    const char* what;
    const char* text;
    bool wrap;
    QSize box;
    double largest, smallest, step;
    enum { full, shrunk, smallest_size } expected;
};

class FitFontSize : public WidgetTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitFontSize, TakesTheLargestStepThatFits) {
    const FitCase& c = GetParam();
    Label label(QString::fromUtf8(c.text));
    // The starting size 5 lies below the smallest size of each case, so a fit that changed nothing
    // would fail rather than pass by chance.
    label.set_text_style({.font_size = 5, .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = c.wrap});
    // Takes 8 pixels from the width and 4 from the height: a 160 x 60 box leaves 152 x 56 for the
    // text, and the 20 x 8 box only 12 x 4.
    label.set_padding(QMargins(4, 2, 4, 2));
    label.resize(c.box);
    label.show();
    // Writes the tried size into the label itself, so the fitted size has to be read out before
    // this is first called.
    const auto fits = [&label](double size) {
        TextStyle style = label.text_style();
        style.font_size = size;
        label.set_text_style(style);
        return label.sizeHint().width() <= label.width() && label.heightForWidth(label.width()) <= label.height();
    };
    label.fit_font_size(c.largest, c.smallest, c.step);
    const double size = label.text_style().font_size;
    switch (c.expected) {
    case FitCase::full:
        EXPECT_EQ(size, c.largest);
        break;
    case FitCase::shrunk:
        EXPECT_LT(size, c.largest);
        EXPECT_GT(size, c.smallest);
        // Sizes count down from the largest: from 40 in steps of 2, a size of 26 leaves 14 and a
        // remainder of 0, while 27 would leave 1.
        EXPECT_DOUBLE_EQ(std::fmod(c.largest - size, c.step), 0.0) << "a size of the steps";
        EXPECT_TRUE(fits(size));
        EXPECT_FALSE(fits(size + c.step)) << "the next step up fits too";
        break;
    case FitCase::smallest_size:
        EXPECT_EQ(size, c.smallest);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitFontSize,
    ::testing::Values(FitCase{"short line", "Songs", false, {300, 60}, 30, 10, 1, FitCase::full},
                      FitCase{"wide line", "About Rytmovex (1.5.5)", false, {160, 60}, 40, 10, 1, FitCase::shrunk},
                      FitCase{"line too low", "Songs", false, {400, 24}, 40, 8, 2, FitCase::shrunk},
                      FitCase{"wrapped page",
                              "Its simple user interface makes it easy to use, allowing you to focus on playing music",
                              true, {200, 90}, 24, 6, 1, FitCase::shrunk},
                      FitCase{"nothing fits", "Songs and playlists", false, {20, 8}, 30, 12, 1,
                              FitCase::smallest_size}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "short line" becomes
        // "short_line".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The fit's bisection picks the size a walk from the largest size down, step by step, picks: the
// first that fits, or the smallest when none does. Swept over box widths, with a line and a wrapped
// text, including steps that do not divide the range.
TEST_F(WidgetTest, FitPicksTheSizeOfTheStepByStepWalk) {
    struct Text {
        const char* text;
        bool wrap;
        int height;
    };
    const Text texts[] = {{"About Rytmovex (1.5.5)", false, 60},
                          {"Its simple user interface makes it easy to use, allowing you to focus", true, 70}};
    // The range from 40 to 8 spans 32, which 1 and 2 divide evenly. Steps of 1.5 come down to 8.5
    // and then 7, so the last candidate has to be raised to 8.
    const double steps[] = {1, 2, 1.5};
    for (const Text& t : texts) {
        Label label(QString::fromUtf8(t.text));
        label.set_text_style({.font_size = 5, .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = t.wrap});
        label.show();
        for (double step : steps) {
            for (int width = 30; width <= 330; width += 15) {
                label.resize(width, t.height);
                // Laid out as the fit lays out: breaks between words only.
                const auto fits = [&](double size) {
                    // Works on a copy of the style and a separate renderer, so the walk leaves the
                    // label as it was before the fit.
                    TextStyle style = label.text_style();
                    style.font_size = size;
                    MarkupRenderer probe;
                    probe.set_words_whole(true);
                    style.apply(probe, label.font(), label.width(), label.text());
                    return std::ceil(probe.size().width()) <= label.width() &&
                           std::ceil(probe.size().height()) <= label.height();
                };
                double walk = 40;
                for (; walk > 8; walk -= step)
                    if (fits(walk)) break;
                // The loop ends without trying 8 itself, since the smallest size is taken whether
                // it fits or not.
                walk = std::max(walk, 8.0);
                label.fit_font_size(40, 8, step);
                // Exact comparison works because 40 less multiples of 1, 2 or 1.5 has no rounding
                // error in a double.
                EXPECT_EQ(label.text_style().font_size, walk) << t.text << ", " << width << " wide, step " << step;
            }
        }
    }
}

// A fitted text breaks between words only: where a word is wider than the box at the largest
// size, the text is drawn smaller until every word fits a line (or at the smallest size). A box
// fit (the concert's large type) and a width fit (a caption whose height follows its text) alike.
TEST_F(WidgetTest, FittedTextsNeverBreakInsideAWord) {
    struct Case {
        const char* text;
        Label::FitTo to;
        int height;
    };
    const Case cases[] = {{"Ausgewählte Note", Label::FitTo::width, 40},
                          {"Konfiguracja przełącznika nożnego", Label::FitTo::width, 40},
                          {"Supercalifragilisticexpialidocious", Label::FitTo::box, 200}};
    for (const Case& c : cases) {
        const QStringList words = QString::fromUtf8(c.text).split(' ');
        Label label(QString::fromUtf8(c.text));
        label.set_text_style({.font_size = 15, .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = true});
        label.show();
        // Set once, after show(). Each resize in the loop below then refits the label by itself.
        label.keep_fitted(30, 6, 1, c.to);
        for (int width = 40; width <= 240; width += 10) {
            label.resize(width, c.height);
            // At the smallest size a word may still be wider than the box, so a broken word is
            // allowed there.
            if (label.text_style().font_size == 6) continue;  // nothing smaller to try
            for (const QString& line : label.shown_lines())
                for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(words.contains(word)) << c.text << " at " << width << ": " << line.toStdString();
        }
    }
}

// A hidden label (a tab not on show) lays nothing out to fit: it fits when it is shown, in the size
// it has then. A kept fit follows every later change of size and text while shown.
TEST_F(WidgetTest, HiddenLabelFitsWhenShown) {
    QWidget tab;
    auto* label = new Label(QStringLiteral("Seven Steps to the Harbour Lights"), &tab);
    label->set_text_style({.font_size = 30, .alignment = Qt::AlignLeft | Qt::AlignTop});
    label->keep_fitted(30, 6, 1);
    label->resize(900, 60);
    label->set_text(QStringLiteral("Seven Steps to the Harbour Lights at the End of the Night"));
    // The label is still hidden, so the earlier width of 900 never counts: the first fit sees the
    // longer text in a box 200 wide.
    label->resize(200, 60);
    EXPECT_EQ(label->text_style().font_size, 30) << "nothing fitted while hidden";
    tab.show();
    // Read straight after show() with no event loop in between, so the fit must be finished by the
    // time show() returns.
    const double on_show = label->text_style().font_size;
    EXPECT_LT(on_show, 30) << "fitted to its size when shown";
    EXPECT_LE(label->sizeHint().width(), label->width());
    label->resize(600, 60);
    EXPECT_GT(label->text_style().font_size, on_show) << "a wider box while shown: larger again";
    // The size climbs back to 30, so a refit searches from the largest size again instead of only
    // shrinking the current one.
    label->set_text(QStringLiteral("Seven"));
    EXPECT_EQ(label->text_style().font_size, 30) << "a short text while shown: the largest size";
    tab.hide();
    label->set_text(QStringLiteral("Seven Steps to the Harbour Lights at the End of the Night"));
    EXPECT_EQ(label->text_style().font_size, 30) << "hidden again: the fit waits for the next showing";
    tab.show();
    EXPECT_LT(label->text_style().font_size, 30);
}
