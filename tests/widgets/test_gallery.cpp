// One page with every widget kind of the toolkit, drawn for real. With RVX_SCREENSHOT=FILE the
// page is also written to FILE as PNG, to be looked at.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

// Passes if the page can be built, shown and rendered at its full size; how it looks is left to
// whoever opens the saved picture.
TEST_F(WidgetTest, GalleryPageDrawsEveryWidgetKind) {
    QWidget page;
    page.setStyleSheet("background: #101010;");
    page.resize(1000, 720);
    // Being the page's layout, it hands the widgets added to it and to its nested layouts over to
    // the page, which deletes them all at the end of the test.
    auto* column = new QVBoxLayout(&page);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolButton(Icon::back));
    // Stretch 1 gives the title the width that the back button leaves over.
    header->addWidget(new ScreenTitle("Songs"), 1);
    column->addLayout(header);

    auto* controls = new QHBoxLayout;
    const QColor white = QColor::fromRgbF(1, 1, 1, 1), red = QColor::fromRgbF(1, 0, 0, 1);
    auto* play = new SymbolLabelToggleButton({{Icon::play, white}, {Icon::pause, red}}, "play");
    auto* lock = new SymbolLabelToggleButton({{Icon::lock, white}, {Icon::lock, red}}, "lock");
    // Both entries use the same glyph, so the state shows in the colour alone; enabling it puts
    // the red variant on the page beside the white play button.
    lock->set_enabled(true);
    controls->addWidget(play);
    controls->addWidget(lock);
    controls->addWidget(new SymbolLabelButton(Icon::tap_tempo, "tap tempo"));
    controls->addWidget(new SymbolLabelMultiToggleButton({{Icon::star, white}, {Icon::star, red}}, "favorite"));
    auto* spacer = new Spacer;
    spacer->set_debug(true);
    controls->addWidget(spacer, 1);
    controls->addWidget(new PlaySoundButton(3, "default"));
    controls->addWidget(new PlaySoundButton(2, "default"));
    controls->addWidget(new PlaySoundButton(1, "default"));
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
    // Places the tiles side by side in row 0, with the index as column; the cast is there because
    // the grid takes int.
    for (size_t i = 0; i < tile_icons.size(); ++i)
        tiles->addWidget(new SettingsButton(tile_icons[i].first, tile_icons[i].second), 0, static_cast<int>(i));
    column->addLayout(tiles);

    auto* lists = new QHBoxLayout;
    std::vector<Json> rows;
    // Thirty rows are shared by the three lists below, so the same records can be compared in each
    // row style.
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

    rvx::test::show_and_wait(&page);
    // The page is already shown here, so the lists have their final geometry. Row 2 before row 0
    // leaves two selected rows with an unselected one between them.
    selectable->select_with_touch(2);
    selectable->select_with_touch(0);
    radio->select_with_touch(1);
    auto* confirm = new ConfirmBox("Delete?");
    confirm->open(&page);
    // Stretches the box over the whole page after it has been opened.
    confirm->resize(page.width(), page.height());
    // The outer braces become an object, since each inner pair starts with a string, while {"Gig",
    // "Tour"} becomes an array. The box thus gets both kinds of value: a single message and a
    // list.
    auto* errors = new ErrorsBox("Errors", Json{{"name", "required"}, {"song is used in", {"Gig", "Tour"}}});
    errors->open(radio);
    // Lets pending layout and paint events of the two boxes run before the picture is taken.
    rvx::test::process_events();

    const QImage image = page.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The image is measured in device pixels, so this equality relies on a device pixel ratio of
    // 1.
    EXPECT_EQ(image.size(), page.size());
    const QString out = qEnvironmentVariable("RVX_SCREENSHOT");
    // Without the variable nothing is written. save() chooses the format by the file suffix, so
    // FILE needs to end in .png to become a PNG.
    if (!out.isEmpty()) {
        EXPECT_TRUE(image.save(out));
    }
}
