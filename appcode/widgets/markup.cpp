/*
 * Turns bracket markup or plain text into Qt rich text, and lays that out and paints it through a
 * QTextDocument. A single scanner splits markup into text runs and bracket bodies; the HTML and
 * the plain-text conversions both run on it and share its tag recognition, so they agree on what
 * counts as a tag. Font names met in tags are resolved to families, with font files registered
 * once and remembered. The renderer's setters only record a change and mark it dirty; the next
 * call that measures, paints or queries rebuilds the document first.
 */
#include "appcode/widgets/markup.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <vector>

#include "appcode/utils/metrics.h"

namespace rvx {

namespace {

// Failures are remembered as well, as an empty family, so a file that could not be loaded is not
// tried again while the program runs. The cache has no lock: calls must not overlap on several
// threads.
QString load_font_file(const QString& path) {
    static QHash<QString, QString> loaded;  // file path -> family ("" when it failed)
    auto it = loaded.constFind(path);
    if (it != loaded.constEnd()) return *it;
    QString family;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) family = families.first();
    }
    loaded.insert(path, family);
    return family;
}

// A slash alone makes a name a path, whatever its ending; other names need a font ending, in
// either case, and the rest are taken as family names.
bool looks_like_file(const QString& name) {
    return name.contains('/') || name.endsWith(".otf", Qt::CaseInsensitive) ||
           name.endsWith(".ttf", Qt::CaseInsensitive);
}

// Quotes are escaped too because the result also goes inside attribute values, where a bare double
// quote would end the value early.
QString escape_text(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\n': out += QLatin1String("<br/>"); break;
        default: out += c;
        }
    }
    return out;
}

// Kivy-style entities inside markup text.
QString decode_entities(QStringView text) {
    QString s = text.toString();
    if (!s.contains('&')) return s;
    // The ampersand entity must come last. "&amp;bl;" then yields the literal text "&bl;"; decoded
    // first, it would turn into a bracket.
    s.replace(QLatin1String("&bl;"), QLatin1String("["));
    s.replace(QLatin1String("&br;"), QLatin1String("]"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Font size value of "[size=…]": pixels, or a number with the unit dp, sp or px.
bool parse_size(const QString& value, double* pixels) {
    // The unit is cut off before the number is read: "12dp" gives 12 times dp(1), and a bare "12"
    // keeps the factor 1.
    QString v = value.trimmed();
    double factor = 1.0;
    if (v.endsWith(QLatin1String("dp"))) {
        factor = dp(1);
        v.chop(2);
    } else if (v.endsWith(QLatin1String("sp"))) {
        factor = sp(1);
        v.chop(2);
    } else if (v.endsWith(QLatin1String("px"))) {
        v.chop(2);
    }
    bool ok = false;
    const double n = v.toDouble(&ok);
    // Zero, negative and unreadable sizes are refused with pixels left untouched, and the caller
    // then shows the whole bracket as text.
    if (!ok || n <= 0) return false;
    *pixels = n * factor;
    return true;
}

QString css_color(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A tag that is still open. The opening HTML is kept beside the closing one so that the tag can be
// opened again after an outer tag closes around it.
struct OpenTag {
    QString name;
    QString open;
    QString close;
};

// One tag of markup → its HTML, or false when the bracket text is no tag.
bool tag_html(const QString& body, OpenTag* tag) {
    // Only the first equals sign splits, so a value may hold more of them: "ref=a=b" has the value
    // "a=b".
    const int eq = body.indexOf('=');
    const QString name = (eq < 0 ? body : body.left(eq));
    const QString value = (eq < 0 ? QString() : body.mid(eq + 1));
    tag->name = name;
    if (eq < 0) {
        if (name == "b" || name == "u" || name == "i" || name == "s") {
            tag->open = "<" + name + ">";
            tag->close = "</" + name + ">";
            return true;
        }
        // A name that needs a value, such as a bare "size", is no tag without one.
        return false;
    }
    if (name == "font") {
        QString family = font_family_for(value);
        // When the font file gives no family the name itself is used, so the tag is still accepted
        // and does not appear as text.
        if (family.isEmpty()) family = value;
        tag->open = "<span style=\"font-family:'" + escape_text(family) + "'\">";
        tag->close = "</span>";
        return true;
    }
    if (name == "size") {
        double px = 0;
        if (!parse_size(value, &px)) return false;
        tag->open = QStringLiteral("<span style=\"font-size:%1px\">").arg(px);
        tag->close = "</span>";
        return true;
    }
    if (name == "color") {
        const QColor c = QColor::fromString(value);
        if (!c.isValid()) return false;
        tag->open = "<span style=\"color:" + css_color(c) + "\">";
        tag->close = "</span>";
        return true;
    }
    if (name == "ref") {
        tag->open = "<a href=\"" + escape_text(value) + "\" style=\"text-decoration:none\">";
        tag->close = "</a>";
        return true;
    }
    return false;
}

// Accepts exact names only: "/b" passes, while "/foo" does not and ends up as visible text.
bool is_closing_of_known(const QString& body) {
    static const QStringList known = {"b", "u", "i", "s", "font", "size", "color", "ref"};
    return body.startsWith('/') && known.contains(body.mid(1));
}

// Walks markup, calling on_text for text runs and on_tag for recognised tags.
template <typename TextFn, typename TagFn>
void scan(const QString& markup, TextFn on_text, TagFn on_tag) {
    // For "a[b]c" the calls are text "a", tag "b", text "c". A bracket body runs to the first
    // closing bracket; with none left, the rest from pos on is a single text run.
    qsizetype pos = 0;
    const qsizetype n = markup.size();
    while (pos < n) {
        const qsizetype open = markup.indexOf('[', pos);
        if (open < 0) {
            on_text(QStringView(markup).mid(pos));
            break;
        }
        const qsizetype close = markup.indexOf(']', open + 1);
        if (close < 0) {
            on_text(QStringView(markup).mid(pos));
            break;
        }
        if (open > pos) on_text(QStringView(markup).mid(pos, open - pos));
        const QString body = markup.mid(open + 1, close - open - 1);
        // A refused body is passed on with its brackets, so the reader sees it as it was typed.
        if (!on_tag(body)) on_text(QStringView(markup).mid(open, close - open + 1));
        pos = close + 1;
    }
}

}  // namespace

QString font_family_for(const QString& font_name) {
    if (!looks_like_file(font_name)) return font_name;
    const QFileInfo direct(font_name);
    // The first place where the file exists decides: if loading it fails, the result is empty and
    // the program's folder is not tried.
    if (direct.exists()) return load_font_file(direct.absoluteFilePath());
    const QString beside_program = QDir(QCoreApplication::applicationDirPath()).filePath(font_name);
    if (QFileInfo::exists(beside_program)) return load_font_file(QFileInfo(beside_program).absoluteFilePath());
    return {};
}

QString icon_font_family() { return font_family_for(ICON_FONT); }

QFont icon_font(double pixel_size) {
    QFont f;
    const QString family = icon_font_family();
    if (!family.isEmpty()) f.setFamilies({family});
    // QFont accepts only pixel sizes above zero, hence the lower bound of 1; fractions are cut
    // off, so 18.9 becomes 18.
    f.setPixelSize(std::max(1, static_cast<int>(pixel_size)));
    return f;
}

void prepare_fonts() {
    MarkupRenderer probe;
    probe.set_text(QStringLiteral("Rytmovex 120"), false);
    probe.set_font(QFont());
    // Setting text and font lays nothing out; asking for the size forces the layout, and with it
    // the first use of the font. The result is not needed.
    probe.size();
    probe.set_text(QString(QChar(0xF04B)), false);
    probe.set_font(icon_font(dp(32)));
    probe.size();
}

QString markup_to_html(const QString& markup) {
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    std::vector<OpenTag> stack;
    scan(
        markup, [&](QStringView text) { out += escape_text(decode_entities(text)); },
        [&](const QString& body) {
            if (is_closing_of_known(body)) {
                const QString name = body.mid(1);
                // Searches from the innermost open tag outwards, so a closing tag ends the latest
                // opener of its name.
                int at = static_cast<int>(stack.size()) - 1;
                while (at >= 0 && stack[at].name != name) --at;
                if (at < 0) return true;  // nothing to close: drop the tag
                // HTML must nest, so tags opened after the matched one are closed with it and then
                // opened again. "[b][i]x[/b]y" closes i and b after "x", then reopens i for "y".
                for (int i = static_cast<int>(stack.size()) - 1; i >= at; --i) out += stack[i].close;
                stack.erase(stack.begin() + at);
                for (size_t i = at; i < stack.size(); ++i) out += stack[i].open;
                return true;
            }
            OpenTag tag;
            if (!tag_html(body, &tag)) return false;
            out += tag.open;
            stack.push_back(std::move(tag));
            return true;
        });
    // Tags still open at the end are closed innermost first, to keep the nesting valid.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) out += it->close;
    out += QLatin1String("</span>");
    return out;
}

QString markup_to_plain(const QString& markup) {
    QString out;
    OpenTag scratch;
    // The tag's HTML goes to scratch and is discarded; only the yes or no matters here.
    scan(
        markup, [&](QStringView text) { out += decode_entities(text); },
        [&](const QString& body) { return is_closing_of_known(body) || tag_html(body, &scratch); });
    return out;
}

QString plain_to_html(const QString& text) {
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + escape_text(text) + QLatin1String("</span>");
}

// The ampersand goes first, or those of the entities inserted afterwards would be escaped again.
// "[b]" becomes "&bl;b&br;", which decode_entities turns back into the same text.
QString escape_markup(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&"), QLatin1String("&amp;"));
    out.replace(QLatin1String("["), QLatin1String("&bl;"));
    out.replace(QLatin1String("]"), QLatin1String("&br;"));
    return out;
}

// A QTextDocument has a margin by default, which would enlarge size() and shift the text from the
// place origin() works out.
MarkupRenderer::MarkupRenderer() : doc_(std::make_unique<QTextDocument>()) { doc_->setDocumentMargin(0); }
MarkupRenderer::~MarkupRenderer() = default;

void MarkupRenderer::set_text(const QString& text, bool markup) {
    if (text == text_ && markup == markup_ && !dirty_) return;
    text_ = text;
    markup_ = markup;
    dirty_ = true;
}

void MarkupRenderer::set_font(const QFont& font) {
    if (font == font_) return;
    font_ = font;
    dirty_ = true;
}

void MarkupRenderer::set_color(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    dirty_ = true;
}

void MarkupRenderer::set_alignment(Qt::Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    dirty_ = true;
}

void MarkupRenderer::set_wrap_width(double width) {
    if (width == wrap_width_) return;
    wrap_width_ = width;
    dirty_ = true;
}

void MarkupRenderer::set_words_whole(bool whole) {
    if (whole == words_whole_) return;
    words_whole_ = whole;
    dirty_ = true;
}

// Const because the const queries call it first: it changes only the dirty mark and the document
// behind doc_, both derived from the other fields.
void MarkupRenderer::rebuild() const {
    if (!dirty_) return;
    dirty_ = false;
    doc_->setDefaultFont(font_);
    QTextOption option;
    // The document handles horizontal alignment only; the vertical flag is applied in origin().
    option.setAlignment(alignment_ & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wrap_width_ <= 0 ? QTextOption::NoWrap
                       : words_whole_   ? QTextOption::WordWrap
                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc_->setDefaultTextOption(option);
    // Links take the text colour; their look comes from the markup's own tags.
    doc_->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(css_color(color_)));
    // The default style sheet affects only HTML set after it, so this has to follow it.
    doc_->setHtml(markup_ ? markup_to_html(text_) : plain_to_html(text_));
    doc_->setTextWidth(wrap_width_ > 0 ? wrap_width_ : -1);
    // With the width fixed, a short line is centred or right-aligned against the longest one.
    if (wrap_width_ <= 0 && (alignment_ & (Qt::AlignHCenter | Qt::AlignRight))) {
        // Without a width the alignment has nothing to align against: fix the width to the text.
        doc_->setTextWidth(doc_->idealWidth());
    }
}

QSizeF MarkupRenderer::size() const {
    rebuild();
    return doc_->size();
}

// Paint and hit testing both take the text's top left corner from here, so they agree on where it
// lies.
QPointF MarkupRenderer::origin(const QRectF& rect) const {
    rebuild();
    const QSizeF s = doc_->size();
    double x = rect.left();
    if (wrap_width_ <= 0) {
        // A text 80 wide in a rectangle 200 wide starts 60 in from the left.
        if (alignment_ & Qt::AlignHCenter) x = rect.left() + (rect.width() - s.width()) / 2;
        else if (alignment_ & Qt::AlignRight) x = rect.right() - s.width();
    } else {
        // Wrapped lines are already aligned within the wrap width, so only that column is centred:
        // 180 in 200 leaves 10 on each side.
        x = rect.left() + (rect.width() - wrap_width_) / 2;
    }
    double y = rect.top();
    // Text taller than the rectangle sticks out equally above and below: 30 in 20 starts 5 above
    // the top.
    if (alignment_ & Qt::AlignVCenter) y = rect.top() + (rect.height() - s.height()) / 2;
    else if (alignment_ & Qt::AlignBottom) y = rect.bottom() - s.height();
    return {x, y};
}

void MarkupRenderer::paint(QPainter* painter, const QRectF& rect) const {
    rebuild();
    const QPointF at = origin(rect);
    painter->save();
    painter->translate(at);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The text colour is not part of the HTML; it comes in here and applies wherever no colour tag
    // sets another.
    ctx.palette.setColor(QPalette::Text, color_);
    // The painter now has its origin at the text's corner, so the clip is moved into the
    // document's coordinates as well.
    ctx.clip = QRectF(rect.translated(-at));
    doc_->documentLayout()->draw(painter, ctx);
    painter->restore();
}

// The rectangle must be the one used for painting, since pos is converted through the same origin.
QString MarkupRenderer::anchor_at(const QPointF& pos, const QRectF& rect) const {
    rebuild();
    return doc_->documentLayout()->anchorAt(pos - origin(rect));
}

QString MarkupRenderer::plain_text() const {
    rebuild();
    return doc_->toPlainText();
}

QStringList MarkupRenderer::lines() const {
    rebuild();
    QStringList out;
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Line positions count from the start of their block, so they index the block's text
            // and not the whole document.
            out.push_back(block.text().mid(line.textStart(), line.textLength()));
        }
    }
    return out;
}

// The reference lives as long as the renderer, but its content changes at the next rebuild after a
// setter.
const QTextDocument& MarkupRenderer::document() const {
    rebuild();
    return *doc_;
}

}  // namespace rvx
