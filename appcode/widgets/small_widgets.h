#pragma once
#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "appcode/widgets/buttons.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/text_style.h"

class QHBoxLayout;

namespace rvx {

// Opens address in the system browser through the platform layer, when it is an http or https
// address with a host; anything else is refused (false) and nothing opens. When the platform
// cannot open it (no browser, as on the kiosk), a LinkNotOpenedBox over from's window (else the
// application's root) tells the user the address instead, and the answer is false.
bool open_web_address(const QString& address, QWidget* from = nullptr);

// A text label of the toolkit: keeps its text as given (markup or plain) and draws it through the
// markup converter in its text style, inside its padding, over its background.
// bind_text(id) makes it follow the language: the text of the message id, now and at each switch.
class Label : public QWidget, public Relabelable {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void set_text(const QString& text);
    const TextStyle& text_style() const { return style_; }
    // A wrapping style wraps at the label's width less the padding and wrap_inset.
    void set_text_style(const TextStyle& style);
    void set_padding(const QMargins& padding);
    void set_background(const QColor& color);  // drawn under the text; transparent by default

    // Shows translated(message_id, lookup) now and again at every reset_label() (registered in
    // MainApp::labels). An empty id ends the binding and leaves the text as it is.
    void bind_text(const QString& message_id, TextLookup lookup = TextLookup::table);
    QString text_id() const { return binding_.id; }
    void reset_label() override;

    QString shown_text() const;  // the laid-out text without tags
    QStringList shown_lines() const;  // the same line by line, as drawn
    // What a fit keeps the text within: the box inside the padding, or its width only (a label
    // whose height follows its wrapped text).
    enum class FitTo { box, width };
    // Sets the font size to the first of largest, largest - step, ... above smallest at which the
    // text fits inside the padding, in width and height (or width only), wrapped between words
    // only: a text fits where no word needs breaking. Smallest when none does. The sizes are tried
    // by bisection (a text that fits at a size fits at every smaller one). A hidden label fits when
    // it is next shown, in the size it has then.
    void fit_font_size(double largest, double smallest, double step = 1, FitTo to = FitTo::box);
    // fit_font_size now and again whenever the text or the size changes (while hidden: once, when
    // shown).
    void keep_fitted(double largest, double smallest, double step = 1, FitTo to = FitTo::box);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return style_.wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    QRectF text_rect() const;
    void sync() const;
    mutable MarkupRenderer renderer_;

private:
    struct Fit {
        double largest, smallest, step;
        FitTo to;
    };
    void request_fit(const Fit& fit);
    void apply_fit(const Fit& fit);
    double fitted_size(const Fit& fit) const;

    QString text_;
    TextBinding binding_;
    TextStyle style_;
    QMargins padding_;
    QColor background_{0, 0, 0, 0};
    std::optional<Fit> kept_fit_;     // keep_fitted
    std::optional<Fit> pending_fit_;  // asked for while hidden
    bool fitting_ = false;
};

// A markup label whose references act when touched: "url" opens `url` in the browser (http and
// https only; without a browser a box tells the address), "action" runs `custom_action`; other
// references do nothing.
class HyperlinkLabel : public Label {
    Q_OBJECT
public:
    explicit HyperlinkLabel(QWidget* parent = nullptr);
    explicit HyperlinkLabel(const QString& text, QWidget* parent = nullptr);

    QString url;
    std::function<void()> custom_action;

    // Shows the text of message_id underlined as the reference ref ("url" or "action"),
    // "[ref=url][u]TEXT[/u][/ref]", now and again at every reset_label() (registered in MainApp::labels).
    void bind_link_text(const QString& message_id, const QString& ref = QStringLiteral("url"));
    void reset_label() override;

    void on_ref_press(const QString& ref);
    // The reference under pos (widget coordinates), or empty.
    QString ref_at(const QPoint& pos) const;

protected:
    bool event(QEvent* e) override;

private:
    void init();
    TextBinding link_;
    QString link_ref_;
};

// Shows its children while should_display is true; hiding takes them out of the row and keeps
// them, showing puts them back in their order, ahead of any child added while hidden.
class IfBlock : public QWidget {
    Q_OBJECT
public:
    explicit IfBlock(QWidget* parent = nullptr);

    void add_widget(QWidget* child);
    bool should_display() const { return should_display_; }
    void set_should_display(bool value);  // a change runs update_visibility()
    void update_visibility();
    // Children in the row, in order.
    std::vector<QWidget*> shown_children() const;
    // Children taken out at the last hide, in order.
    std::vector<QWidget*> saved_children() const;

signals:
    void should_display_changed(bool value);

private:
    struct Saved {
        QPointer<QWidget> widget;
        bool was_hidden;
    };
    QHBoxLayout* layout_;
    bool should_display_ = true;
    std::vector<Saved> saved_children_;
};

// A grey tile showing an image (aspect kept, 12 dp padding); releasing it opens `url` as a
// HyperlinkLabel's "url" reference does.
class ClickableImageBox : public Button {
    Q_OBJECT
public:
    explicit ClickableImageBox(QWidget* parent = nullptr);
    ClickableImageBox(const QString& url, const QString& source, QWidget* parent = nullptr);

    QString url() const { return url_; }
    void set_url(const QString& url) { url_ = url; }
    QString source() const { return source_; }
    void set_source(const QString& source);
    void open_url();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void init();
    QString url_;
    QString source_;
    QPixmap image_;
};

// A picture file shown whole, centred, its aspect kept and never enlarged beyond its own size.
// A relative source is looked up in the working folder, then beside the program (as the fonts are);
// a missing file shows nothing.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(const QString& source = QString(), QWidget* parent = nullptr);
    QString source() const { return source_; }
    void set_source(const QString& source);
    // The picture as loaded (null when the file is missing or unreadable).
    const QPixmap& pixmap() const { return image_; }
    // Where the picture is drawn, in the widget's coordinates.
    QRect image_rect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString source_;
    QPixmap image_;
};

// Empty space that takes its share of a row; painted translucent red while debug is on.
class Spacer : public QWidget {
    Q_OBJECT
public:
    explicit Spacer(QWidget* parent = nullptr);
    bool debug() const { return debug_; }
    void set_debug(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool debug_ = false;
};

// The title of a secondary screen's header: 32 dp, left, on a faint light band. A title wider than
// its band (the kiosk's narrow screen) is drawn smaller, down to 12 dp, instead of being cut.
class ScreenTitle : public Label {
    Q_OBJECT
public:
    explicit ScreenTitle(const QString& text = QString(), QWidget* parent = nullptr);
    void reset_label() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit_text();
};

}  // namespace rvx
