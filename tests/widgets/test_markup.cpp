/*
 * Renders short markup strings through MarkupRenderer and checks the visible characters and the
 * character formats of the resulting QTextDocument. The table-driven cases hold markup_to_plain
 * and the laid-out document to one expected string, so the two cannot drift apart. The other tests
 * read formats back by zero-based index into the visible text, where recognised tags take up no
 * position.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "appcode/widgets/markup.h"

using namespace rvx;

namespace {

// pos must lie inside the text: QTextCursor ignores a position past the end and stays at the
// start, so the format of the wrong place would come back.
QTextCharFormat format_at(const QTextDocument& doc, int pos) {
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(pos + 1);  // the format of the character before the cursor
    return c.charFormat();
}

// The reference comes from r, so r has to outlive every use of it.
QTextDocument& render(MarkupRenderer& r, const QString& markup) {
    r.set_text(markup, true);
    return const_cast<QTextDocument&>(r.document());
}

}  // namespace

struct PlainCase {
    const char* markup;
    const char* plain;
};

class MarkupPlain : public ::testing::TestWithParam<PlainCase> {};

TEST_P(MarkupPlain, VisibleTextMatches) {
    const auto& c = GetParam();
    EXPECT_EQ(markup_to_plain(QString::fromUtf8(c.markup)), QString::fromUtf8(c.plain));
    MarkupRenderer r;
    r.set_text(QString::fromUtf8(c.markup), true);
    // The laid-out document shows the same characters (line feeds become paragraph breaks).
    EXPECT_EQ(r.plain_text().replace(QChar(0x2029), '\n').replace(QChar(0x2028), '\n'), QString::fromUtf8(c.plain));
}

// Unknown tags and bad values stay as text, while a closing tag without a partner vanishes:
// "[size=abc]x[/size]" keeps its opening tag but loses the closing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupPlain,
    ::testing::Values(
        PlainCase{"[font=res/rezizur.otf]\xef\x81\x8b[/font][size=18]\n[/size][size=11][color=#CCCCCC]play[/color][/size]",
                  "\xef\x81\x8b\nplay"},
        PlainCase{"[b]unclosed", "unclosed"}, PlainCase{"a[/b]b", "ab"},
        PlainCase{"[live] set", "[live] set"}, PlainCase{"&bl;x&br; &amp;", "[x] &"},
        PlainCase{"<b>&lt;</b>", "<b>&lt;</b>"}, PlainCase{"icon    label", "icon    label"},
        PlainCase{"[size=abc]x[/size]", "[size=abc]x"}, PlainCase{"[color=nocolor]x", "[color=nocolor]x"},
        PlainCase{"open [ bracket", "open [ bracket"}, PlainCase{"", ""}));

TEST(Markup, InnerTagsWinAndUnclosedTagsRunToTheEnd) {
    MarkupRenderer r;
    // Indexes 0 to 3 are a, b, c, d. Closing the inner colour brings red back for c, and the open
    // [b] adds weight to d without touching its colour.
    QTextDocument& doc = render(r, "[color=#ff0000]a[color=#00ff00]b[/color]c[b]d");
    EXPECT_EQ(format_at(doc, 0).foreground().color(), QColor("#ff0000"));
    EXPECT_EQ(format_at(doc, 1).foreground().color(), QColor("#00ff00"));
    EXPECT_EQ(format_at(doc, 2).foreground().color(), QColor("#ff0000"));
    EXPECT_EQ(format_at(doc, 3).foreground().color(), QColor("#ff0000"));
    EXPECT_EQ(format_at(doc, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(format_at(doc, 2).fontWeight(), QFont::Bold);
}

TEST(Markup, InterleavedClosingTagClosesOnlyItsOwnTag) {
    MarkupRenderer r;
    // [/b] arrives while the later [u] is still open, so c loses the weight but keeps the
    // underline.
    QTextDocument& doc = render(r, "[b]a[u]b[/b]c[/u]d");
    EXPECT_EQ(format_at(doc, 0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(format_at(doc, 0).fontUnderline());
    EXPECT_EQ(format_at(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(format_at(doc, 1).fontUnderline());
    EXPECT_NE(format_at(doc, 2).fontWeight(), QFont::Bold);
    EXPECT_TRUE(format_at(doc, 2).fontUnderline());
    EXPECT_FALSE(format_at(doc, 3).fontUnderline());
}

TEST(Markup, SizeAndReference) {
    MarkupRenderer r;
    // The visible text is "slink", so index 2 is the i inside the reference.
    QTextDocument& doc = render(r, "[size=11]s[/size][ref=url][u]link[/u][/ref]");
    EXPECT_EQ(format_at(doc, 0).font().pixelSize(), 11);
    const QTextCharFormat link = format_at(doc, 2);
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "url");
    EXPECT_TRUE(link.fontUnderline());
}

TEST(Markup, IconFontMapsToTheLoadedFamilyWithEveryGlyph) {
    if (!QFileInfo::exists(ICON_FONT)) GTEST_SKIP() << "res/rezizur.otf not present";
    const QString family = icon_font_family();
    ASSERT_FALSE(family.isEmpty());
    MarkupRenderer r;
    QTextDocument& doc = render(r, "[font=res/rezizur.otf]x[/font]y");
    EXPECT_TRUE(format_at(doc, 0).font().families().contains(family) || format_at(doc, 0).fontFamilies().toStringList().contains(family));
    const QRawFont raw(ICON_FONT, 32);
    // Stops here because an invalid raw font supports no character, and each check in the loop
    // would fail.
    ASSERT_TRUE(raw.isValid());
    for (char32_t cp : {0xF04B, 0xF04C, 0xF023, 0xF005, 0xF0A6, 0xF093, 0xF040, 0xF049, 0xF050, 0xF008, 0xF085,
                        0xF053, 0xF054, 0xF055, 0xF1F8, 0xF07D, 0xF0CB, 0xF06E, 0xF111, 0xF007, 0xF1DE, 0xF001,
                        0xF09B, 0xF1AB, 0xF287, 0xF295, 0xF059, 0xF293, 0x00FE, 0x00FF, 0x0100, 0x03A9}) {
        // EXPECT lets the loop run on, so one run lists every missing code point in hex.
        EXPECT_TRUE(raw.supportsCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
    }
}
