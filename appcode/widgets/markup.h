#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QTextDocument;

namespace rvx {

// The program's icon font, as the markup and the widgets name it.
inline const QString ICON_FONT = QStringLiteral("res/rezizur.otf");

// Family of the font that font_name names: a font file (loaded once through QFontDatabase, looked
// up relative to the working folder, then to the program's folder) or else a family name.
// Empty when font_name is a file that cannot be loaded.
QString font_family_for(const QString& font_name);
QString icon_font_family();
// The icon font at pixel_size pixels (the default font when the icon font cannot be loaded).
QFont icon_font(double pixel_size);
// Loads the icon font and lays a text out in it and in the default font: fontconfig's start and the
// fonts' first use, ahead of the first widgets (the start-up runs it while the audio output starts
// on its worker).
void prepare_fonts();

// Converts the label markup ("[b]", "[u]", "[i]", "[font=…]", "[size=N]", "[color=#RRGGBB]",
// "[ref=…]" and their closing tags, the entities "&bl;", "&br;", "&amp;") to Qt rich text.
// Unclosed tags end with the text; a closing tag without its opener is dropped; inner tags win over
// outer ones; text in brackets that is no tag stays as it is. Blanks and line feeds are kept.
QString markup_to_html(const QString& markup);
// The visible text of markup, without its tags.
QString markup_to_plain(const QString& markup);
// Plain text as rich text (escaped, blanks and line feeds kept).
QString plain_to_html(const QString& text);
// Plain text (a device name, anything from outside) as markup that shows it as it is: "&", "[" and
// "]" become the entities "&amp;", "&bl;" and "&br;".
QString escape_markup(const QString& text);

// Lays out and paints one text (markup or plain) in a rectangle, as the toolkit's labels and
// buttons show it: default font and colour, horizontal and vertical alignment, optional wrapping.
class MarkupRenderer {
public:
    MarkupRenderer();
    ~MarkupRenderer();

    void set_text(const QString& text, bool markup);
    void set_font(const QFont& font);
    void set_color(const QColor& color);
    void set_alignment(Qt::Alignment alignment);  // one horizontal and one vertical flag
    // Wrap at width; 0 or less: no wrapping.
    void set_wrap_width(double width);
    // Wrapping breaks between words only: a word wider than the wrap width stands out of it, and
    // size() counts it. Off (the default): such a word is broken where the width ends.
    void set_words_whole(bool whole);

    // Size the text takes at the current wrap width.
    QSizeF size() const;
    void paint(QPainter* painter, const QRectF& rect) const;
    // The reference ("[ref=…]") under pos when the text is painted in rect; empty when none.
    QString anchor_at(const QPointF& pos, const QRectF& rect) const;
    // Characters of the laid-out text, for tests.
    QString plain_text() const;
    // The same line by line, as wrapped.
    QStringList lines() const;
    const QTextDocument& document() const;

private:
    QPointF origin(const QRectF& rect) const;
    void rebuild() const;

    QString text_;
    bool markup_ = false;
    QFont font_;
    QColor color_{Qt::white};
    Qt::Alignment alignment_ = Qt::AlignCenter;
    double wrap_width_ = 0;
    bool words_whole_ = false;
    mutable bool dirty_ = true;
    std::unique_ptr<QTextDocument> doc_;
};

}  // namespace rvx
