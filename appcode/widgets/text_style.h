#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include "appcode/utils/metrics.h"

namespace rvx {

class MarkupRenderer;

// How a toolkit widget draws its text. Buttons, labels, the hub's headers and the metronome
// selectors hold one (`text_style()` / `set_text_style()`) instead of a setter per attribute:
//   label->set_text_style({.font_size = sp(17), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
//   TextStyle style = button->text_style();
//   style.color = red;
//   button->set_text_style(style);
struct TextStyle {
    QColor color{Qt::white};
    double font_size = sp(15);  // pixels
    QString font_name{};        // a font file ("res/rezizur.otf") or a family; empty: the widget's font
    bool bold = false;
    bool markup = false;  // the text is label markup (see markup.h), else plain text
    Qt::Alignment alignment = Qt::AlignCenter;
    bool wrap = false;  // wraps at the text box's width less wrap_inset; off: one line per line feed
    double wrap_inset = 0;

    bool operator==(const TextStyle&) const = default;

    // base with this style's family (when the font name resolves), pixel size and weight.
    QFont font(const QFont& base) const;
    // The wrap width for a text box box_width wide: 0 (no wrapping) unless wrap, else at least 1.
    double wrap_width(double box_width) const;
    // Makes renderer lay out text in this style, drawn in color, in a box box_width wide.
    void apply(MarkupRenderer& renderer, const QFont& base, double box_width, const QString& text,
               const QColor& color) const;
    void apply(MarkupRenderer& renderer, const QFont& base, double box_width, const QString& text) const {
        apply(renderer, base, box_width, text, color);
    }
};

}  // namespace rvx
