// Partner offers: language filter, per-run cache, logo files in the run's temporary folder.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gmock/gmock.h>
#include <set>

#include "api_fixture.h"
#include "appcode/partners.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

const char* const kLogo = "iVBORw0KGgo=";  // the eight bytes of the PNG signature

// Builds one record of the reply. langs is a Json so that a test can pass a wrong type:
// partner({"PL"}) gives the list ["PL"], while partner("PL") gives plain text, which the list must
// refuse.
Json partner(Json langs, const std::string& ext = "png", const std::string& img = kLogo) {
    return Json{{"langs", std::move(langs)}, {"img", img}, {"ext", ext}, {"link", "https://partner.example/"}};
}

// Keeps the order of the tiles, so comparing the result with ElementsAre checks the order too.
std::vector<std::string> names(const std::vector<PartnerTile>& tiles) {
    std::vector<std::string> out;
    for (const PartnerTile& t : tiles) out.push_back(t.name.toStdString());
    return out;
}

// What the partners screen does with the list.
class PartnersCaller : public QObject, public ApiPartnersCaller {
public:
    explicit PartnersCaller(MainApp& app) : list(app) {}
    void set_partner_list(const Json& result) override { list.set_partner_list(result); }
    // Builds the tiles from what the list holds, so a fresh reply has to pass through
    // set_partner_list first. Once the run's cache is filled, it also works alone, as the reopened
    // screen in FetchedOnceThroughTheServer shows.
    void show_elements() override { tiles = list.elements(); }
    PartnersList list;
    std::vector<PartnerTile> tiles;
};

// Gives each test its own temporary folder for logos and Polish as the stored language, so a list
// without show_all yields just the partners that name "PL".
class PartnersTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        app->temp_dir = temp.path();
        app->settings["lang"] = "PL";
    }
    // Hidden and system entries are listed too, so a leftover file whose name starts with a dot
    // still counts in the totals.
    QStringList files() const { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Its destructor removes the folder together with the logos written there.
    QTemporaryDir temp;
};

TEST_F(PartnersTest, LanguageFilterAndShowAll) {
    PartnersList list(*app);
    // C names no language and D writes its code in lower case, so neither matches "PL" or "EN";
    // both appear only while the filter is off.
    list.partner_list = Json{{"A", partner({"PL", "EN"})}, {"B", partner({"EN"})}, {"C", partner(Json::array())},
                             {"D", partner({"pl"})}};
    EXPECT_THAT(names(list.elements()), ElementsAre("A"));
    // The argument is the state of a toggle button: "down" turns the filter off and "normal" turns
    // it on again.
    list.toggle_show_all("down");
    EXPECT_THAT(names(list.elements()), ElementsAre("A", "B", "C", "D"));
    list.toggle_show_all("normal");
    EXPECT_THAT(names(list.elements()), ElementsAre("A"));
    app->settings.erase("lang");  // no language stored: English
    EXPECT_EQ(list.language(), "EN");
    EXPECT_THAT(names(list.elements()), ElementsAre("A", "B"));
}

TEST_F(PartnersTest, TheFirstNonEmptyListIsCachedForTheRun) {
    PartnersList empty(*app);
    EXPECT_TRUE(empty.needs_request());
    empty.partner_list = Json::object();
    EXPECT_TRUE(empty.elements().empty());
    EXPECT_TRUE(PartnersList::cache_empty(*app));  // an empty reply caches nothing

    PartnersList first(*app);
    first.partner_list = Json{{"A", partner({"PL"})}, {"B", partner({"EN"})}};
    const auto tiles = first.elements();
    ASSERT_EQ(tiles.size(), 1u);
    // The cache holds the whole list, not just the tiles shown: B is hidden under "PL" but has to
    // be there when the language changes to "EN" below.
    EXPECT_EQ(app->partners_cached, first.partner_list);
    // The logo is overwritten with a marker, so a second write of the same file would show when it
    // is read back at the end.
    QFile logo(tiles[0].logo_path);
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("kept");
    logo.close();

    app->settings["lang"] = "EN";  // a language switch during the run
    PartnersList second(*app);
    EXPECT_FALSE(second.needs_request());
    const auto again = second.elements();
    EXPECT_THAT(names(again), ElementsAre("B"));
    EXPECT_EQ(second.partner_list, first.partner_list);
    // Showing everything brings A back, whose logo file already exists; B's file was first needed
    // after the switch to "EN".
    second.toggle_show_all("down");
    const auto all = second.elements();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].logo_path, tiles[0].logo_path);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), "kept");  // not written again
}

TEST_F(PartnersTest, FetchedOnceThroughTheServer) {
    http.reply("GET", "/partners/list/",
               CannedReply{200, Json{{"result", {{"A", partner({"PL"})}, {"B", partner({"EN"})}}}}.dump()});
    PartnersCaller screen(*app);
    ASSERT_TRUE(screen.list.needs_request());
    ServerApi::send_list_partners(&screen);
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
    EXPECT_THAT(names(screen.tiles), ElementsAre("A"));
    EXPECT_EQ(screen.tiles[0].link, "https://partner.example/");
    QFile logo(screen.tiles[0].logo_path);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // The file must hold the decoded bytes, not the base64 text. The signature has no zero byte,
    // so QByteArray takes all eight bytes from the literal.
    EXPECT_EQ(logo.readAll(), QByteArray("\x89PNG\r\n\x1a\n"));

    PartnersCaller reopened(*app);
    EXPECT_FALSE(reopened.list.needs_request());
    reopened.show_elements();
    EXPECT_THAT(names(reopened.tiles), ElementsAre("A"));
    // Two screens have shown the list by now, yet the server saw one request: the second was
    // served from the cache.
    EXPECT_EQ(http.requests().size(), 1u);
}

TEST_F(PartnersTest, HostileNamesAndExtensionsStayInTheTemporaryFolder) {
    PartnersList list(*app);
    // With the filter off, a missing tile can only mean that its name or extension was refused.
    list.show_all = true;
    list.partner_list = Json{{"../../escape", partner({"PL"})},
                             {"a/b", partner({"PL"})},
                             {"a%2Fb", partner({"PL"})},
                             {"..", partner({"PL"})},
                             {"", partner({"PL"})},
                             {"upper", partner({"PL"}, "PNG")},
                             {"dots", partner({"PL"}, "../../x")},
                             {"script", partner({"PL"}, "sh")},
                             {"no ext", partner({"PL"}, "")}};
    const auto tiles = list.elements();
    // An odd name does not drop a partner and is shown unchanged; only the file name is made
    // harmless to the path. The extension does decide: "PNG" is accepted and saved as ".png",
    // while "../../x", "sh" and an empty one are refused. The order is that of the records, as
    // Json keeps insertion order.
    EXPECT_THAT(names(tiles), ElementsAre("../../escape", "a/b", "a%2Fb", "..", "", "upper"));
    std::set<QString> paths;
    for (const PartnerTile& t : tiles) {
        const QFileInfo info(t.logo_path);
        // The logo has to lie directly in the temporary folder, so a subfolder made from the slash
        // in "a/b" would fail as well.
        EXPECT_EQ(info.absolutePath(), QFileInfo(temp.path()).absoluteFilePath()) << t.name.toStdString();
        EXPECT_TRUE(info.isFile());
        EXPECT_TRUE(t.logo_path.endsWith(".png"));
        paths.insert(t.logo_path);
    }
    EXPECT_EQ(paths.size(), tiles.size());  // names that clean up alike still get files of their own
    EXPECT_EQ(files().size(), static_cast<qsizetype>(tiles.size()));  // no half-written file left
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(temp.path()).absolutePath() + "/escape.png"));
}

// Before: a logo whose extension was not one of seven names (ico, xpm, svgz...) dropped its partner.
TEST_F(PartnersTest, EveryPictureFormatQtReadsIsALogo) {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // Without this check a run lacking the image plugins would still pass, having tried only the
    // formats built into Qt.
    ASSERT_TRUE(formats.contains("ico"));  // Qt's own plugin
    PartnersList list(*app);
    list.show_all = true;
    list.partner_list = Json::object();
    std::vector<std::string> expected;
    std::set<QString> written;
    for (const QByteArray& format : formats) {
        // A picture of that format where Qt can write one, else the bytes of a PNG.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Qt reads more formats than it writes. Where writing fails, the record gets the PNG
        // signature, so it is the extension alone that admits the logo.
        if (QImageWriter(&buffer, format).write(picture))
            written.insert(QString::fromLatin1(format));
        else
            bytes = QByteArray::fromBase64(kLogo);
        list.partner_list[format.toStdString()] = partner({"PL"}, format.toStdString(), bytes.toBase64().toStdString());
        // Filled in the same order as the records, because the names are compared position by
        // position.
        expected.push_back(format.toStdString());
    }
    // These carry the same PNG bytes as the fallback above, so only the extension can cause the
    // refusal.
    for (const char* not_a_picture : {"sh", "txt", "html", "exe"})
        list.partner_list[not_a_picture] = partner({"PL"}, not_a_picture);

    const auto tiles = list.elements();
    EXPECT_EQ(names(tiles), expected);
    for (const PartnerTile& tile : tiles) {
        EXPECT_TRUE(tile.logo_path.endsWith("." + tile.name)) << tile.name.toStdString();
        // Only files holding a picture Qt wrote are decoded; the others contain just a signature,
        // which no reader can turn into an image.
        if (written.count(tile.name)) EXPECT_FALSE(QImage(tile.logo_path).isNull()) << tile.name.toStdString();
    }
}

// Extensions that are no plugin's format name: one the MIME database gives a picture type Qt
// reads, and one nothing knows, taken when Qt reads the picture by its content.
TEST_F(PartnersTest, OtherNamesOfReadableFormatsAreLogos) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(picture));
    const std::string jpeg64 = jpeg.toBase64().toStdString();
    const std::string text64 = QByteArray("not a picture").toBase64().toStdString();
    PartnersList list(*app);
    list.show_all = true;
    // Neither the extension nor the content is enough by itself: the JPEG bytes pass as "JFIF" but
    // not as "sh", and "jfif" with plain text is refused.
    list.partner_list = Json{{"jpe", partner({"PL"}, "jpe", jpeg64)},
                             {"jfif", partner({"PL"}, "JFIF", jpeg64)},
                             {"jfif text", partner({"PL"}, "jfif", text64)},
                             {"unknown text", partner({"PL"}, "qqq", text64)},
                             {"sh picture", partner({"PL"}, "sh", jpeg64)}};
    const auto tiles = list.elements();
    EXPECT_THAT(names(tiles), ElementsAre("jpe", "jfif"));
    for (const PartnerTile& tile : tiles) EXPECT_FALSE(QImage(tile.logo_path).isNull()) << tile.name.toStdString();
    EXPECT_EQ(files().size(), 2) << "a refused logo leaves no file";
}

TEST_F(PartnersTest, RecordsThatCannotBeShownAreLeftOut) {
    PartnersList list(*app);
    list.show_all = true;
    Json link_not_text = partner({"PL"});
    link_not_text["link"] = 5;
    Json no_img = partner({"PL"});
    no_img.erase("img");
    // Each bad record breaks one rule, and "last" stands after them to show that a refusal does
    // not end the loop. The base64 text "A" carries 6 bits, too few for one byte, so it cannot be
    // decoded.
    list.partner_list = Json{{"ok", partner({"PL"})},
                             {"not an object", "x"},
                             {"langs not a list", partner("PL")},
                             {"link not text", link_not_text},
                             {"no image", no_img},
                             {"bad base64", partner({"PL"}, "png", "A")},
                             {"last", partner({"PL"})}};
    EXPECT_THAT(names(list.elements()), ElementsAre("ok", "last"));

    // The list above filled the cache, and a new list would start from it; clearing it gives the
    // state before any reply.
    app->partners_cached = nullptr;
    PartnersList nothing(*app);  // a toggle before any list arrived
    nothing.toggle_show_all("down");
    EXPECT_TRUE(nothing.elements().empty());
}

// The reply's result is taken record by record: only what makes a tile is copied, so nothing
// else of the reply, however deep, reaches the list or the cache.
TEST_F(PartnersTest, OnlyWhatMakesATileIsTakenFromTheReply) {
    Json extra = partner({"PL"});
    extra["offer"] = nested_arrays_value(100000);  // built here: a parse would refuse it
    Json deep_langs = partner({"PL"});
    // The list still contains "PL", but one element that is not text makes the whole record
    // unusable.
    deep_langs["langs"].push_back(nested_arrays_value(100000));
    Json result = Json::object();
    result.get_ref<Json::object_t&>().reserve(4);  // a growing object copies its members
    // Moving hands the nested value over without walking it. A copy recurses once per level, and
    // 100000 levels could exhaust the stack.
    result["A"] = std::move(extra);
    result["deep langs"] = std::move(deep_langs);
    result["not a record"] = nested_arrays_value(100000);
    result["B"] = partner({"EN"});
    PartnersCaller screen(*app);
    screen.set_partner_list(result);
    // A equals a plain partner, so its "offer" is gone, while the other two records are missing
    // entirely. B stays although the language is "PL", since the filter applies only when tiles
    // are built.
    EXPECT_EQ(screen.list.partner_list, Json({{"A", partner({"PL"})}, {"B", partner({"EN"})}}));
    screen.show_elements();
    EXPECT_THAT(names(screen.tiles), ElementsAre("A"));
    EXPECT_EQ(app->partners_cached, screen.list.partner_list);
}

// A reply nesting past the depth limit is no list; one at the limit gives its good records.
TEST_F(PartnersTest, DeepRepliesThroughTheServer) {
    const std::string good = R"("B": )" + partner({"PL"}).dump();
    // The accepted depth comes last because its good record fills the run's cache, and any pass
    // after it would start with a list already there.
    const std::pair<std::size_t, const char*> depths[] = {{JSON_DEPTH_LIMIT + 1, "UNKNOWN"}, {100000, "UNKNOWN"},
                                                          {JSON_DEPTH_LIMIT, "Plase wait"}};
    for (const auto& [depth, text] : depths) {
        SCOPED_TRACE(depth);
        // {"result": {"A": {"langs": [[[...]]]}, "B": ...}}: three levels around the arrays.
        http.reply("GET", "/partners/list/",
                   CannedReply{200, R"({"result": {"A": {"langs": )" + nested_arrays(depth - 3) + "}, " + good + "}}",
                               "application/json", {{"Connection", "close"}}});
        PartnersCaller screen(*app);
        ServerApi::send_list_partners(&screen);
        ASSERT_TRUE(wait_done());
        // A refused reply ends with the error text in the popup; an accepted one leaves the
        // waiting text as it was.
        EXPECT_EQ(popup().text, text);
        // At the limit the reply parses, but A's langs holds arrays instead of text, so A is
        // dropped and B alone remains.
        EXPECT_EQ(names(screen.tiles), depth == JSON_DEPTH_LIMIT ? std::vector<std::string>{"B"} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace rvx::test
