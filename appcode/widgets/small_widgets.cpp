/*
 * Supplies the small parts screens are built from: text, links, pictures, a conditional container
 * and filler. Label keeps its text, style and padding as the truth and loads them into its
 * renderer whenever it is read, measured or painted. Changes of text, style or size also renew a
 * kept font fit, which waits while the label is hidden. Links and clickable images end in
 * open_web_address, which falls back to a LinkNotOpenedBox when the platform cannot open the
 * address.
 */
#include "appcode/widgets/small_widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <cmath>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/platform.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/touch.h"

namespace rvx {

// True means that the platform took the address. False covers a refusal as well as the fallback
// box, so the user may have been shown something. Addresses without a host or with a scheme other
// than http and https, such as mailto or file, are refused before the platform sees them.
bool open_web_address(const QString& address, QWidget* from) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        debug_print("refusing to open", address);
        return false;
    }
    if (Platform::instance().open_url(url.toString(QUrl::FullyEncoded))) return true;
    // The box goes over the window of the widget that asked, else over the app's main root; with
    // neither, a warning is all that is left.
    QWidget* over = from ? from->window() : nullptr;
    if (!over) {
        const MainApp* app = MainApp::get_running_app();
        over = app ? app->main_root.data() : nullptr;
    }
    if (!over) {
        print_warning("cannot open " + url.toDisplayString().toStdString());
        return false;
    }
    auto* box = new LinkNotOpenedBox(url.toDisplayString(), over);
    box->open(over);
    return false;
}

// --- Label ---

Label::Label(QWidget* parent) : QWidget(parent) {}
Label::Label(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

// Equal text returns early and costs neither a layout nor a new fit.
void Label::set_text(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
    if (kept_fit_) request_fit(*kept_fit_);
}

void Label::set_text_style(const TextStyle& style) {
    if (style == style_) return;
    const bool wrap_changed = style.wrap != style_.wrap;
    style_ = style;
    // Qt layouts ask heightForWidth only of widgets whose size policy announces it, so the flag
    // has to follow the wrap setting.
    if (wrap_changed) {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(style_.wrap);
        setSizePolicy(policy);
    }
    updateGeometry();
    update();
    // apply_fit sets the fitted size through this method; without the fitting_ test that would ask
    // for another fit from inside the first.
    if (kept_fit_ && !fitting_) request_fit(*kept_fit_);
}

void Label::set_padding(const QMargins& padding) {
    padding_ = padding;
    updateGeometry();
    update();
}

void Label::set_background(const QColor& color) {
    background_ = color;
    update();
}

void Label::bind_text(const QString& message_id, TextLookup lookup) {
    if (binding_.bind(this, message_id, lookup)) reset_label();
}

// Without a binding the text stays as it was last set.
void Label::reset_label() {
    if (binding_.bound()) set_text(binding_.text());
}

QRectF Label::text_rect() const { return QRectF(rect().marginsRemoved(padding_)); }

// Must come before any read of renderer_: the setters leave it alone, so it may still hold an
// older text, style or width.
void Label::sync() const { style_.apply(renderer_, font(), text_rect().width(), text_); }

QString Label::shown_text() const {
    sync();
    return renderer_.plain_text();
}

QStringList Label::shown_lines() const {
    sync();
    return renderer_.lines();
}

void Label::fit_font_size(double largest, double smallest, double step, FitTo to) {
    request_fit({largest, smallest, step, to});
}

// Where fit_font_size fits once, this stores the request and repeats it for each new text, style
// and size.
void Label::keep_fitted(double largest, double smallest, double step, FitTo to) {
    kept_fit_ = Fit{largest, smallest, step, to};
    request_fit(*kept_fit_);
}

void Label::request_fit(const Fit& fit) {
    // A hidden label (a tab not on show, a window not yet shown) fits when it is shown: its size
    // may change until then, and every fit lays the text out several times.
    if (!isVisible()) {
        // A later request replaces the one waiting, so showEvent makes one fit however many were
        // asked for.
        pending_fit_ = fit;
        return;
    }
    pending_fit_.reset();
    apply_fit(fit);
}

void Label::apply_fit(const Fit& fit) {
    TextStyle style = style_;
    style.font_size = fitted_size(fit);
    fitting_ = true;
    set_text_style(style);
    fitting_ = false;
}

// With largest 20, smallest 10 and step 4 the sizes are 20, 16 and 12. If 20 and 16 are too big
// and 12 fits, the search tries 20, then 16, then 12 and returns 12. If none fits, the answer is
// smallest, 10, without a test of its own.
double Label::fitted_size(const Fit& fit) const {
    // The sizes a walk from largest down by step tries while above smallest, in the walk's own
    // arithmetic, so the bisection picks exactly the size the walk would.
    std::vector<double> sizes;
    for (double size = fit.largest; size > fit.smallest; size -= fit.step) {
        sizes.push_back(size);
        // A step of zero or less would never come down to smallest; just the largest size is tried
        // then.
        if (fit.step <= 0) break;
    }
    const QRectF box = text_rect();
    TextStyle style = style_;
    MarkupRenderer probe;
    // Laid out with whole words, so a word too wide for the box makes the text not fit (drawn, it
    // would be broken inside).
    probe.set_words_whole(true);
    const auto fits = [&](double size) {
        style.font_size = size;
        style.apply(probe, font(), box.width(), text_);
        const QSizeF need = probe.size();
        return std::ceil(need.width()) <= box.width() &&
               (fit.to == FitTo::width || std::ceil(need.height()) <= box.height());
    };
    if (sizes.empty()) return fit.smallest;
    if (fits(sizes.front())) return sizes.front();
    // sizes[low] does not fit; the first that fits lies in (low, high], high = none.
    std::size_t low = 0, high = sizes.size();
    // Halving relies on order: once a size fits, the smaller ones after it are taken to fit too.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(sizes[middle])) high = middle;
        else low = middle;
    }
    return high < sizes.size() ? sizes[high] : fit.smallest;
}

void Label::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (kept_fit_) request_fit(*kept_fit_);
}

void Label::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (pending_fit_) {
        // Copied because apply_fit takes a reference, and one into the optional would not survive
        // the reset.
        const Fit fit = *pending_fit_;
        pending_fit_.reset();
        apply_fit(fit);
    }
}

// For a wrapping label this is the size at its present width; other widths are answered by
// heightForWidth.
QSize Label::sizeHint() const {
    sync();
    const QSizeF s = renderer_.size();
    return QSize(static_cast<int>(std::ceil(s.width())) + padding_.left() + padding_.right(),
                 static_cast<int>(std::ceil(s.height())) + padding_.top() + padding_.bottom());
}

// Zero lets a layout narrow a wrapping label freely, while an unwrapped one keeps room for its
// whole text.
QSize Label::minimumSizeHint() const {
    if (!style_.wrap) return sizeHint();
    return QSize(0, 0);
}

int Label::heightForWidth(int width) const {
    // A renderer of its own, so that asking about another width leaves renderer_ as it is.
    MarkupRenderer probe;
    style_.apply(probe, font(), width - padding_.left() - padding_.right(), text_);
    return static_cast<int>(std::ceil(probe.size().height())) + padding_.top() + padding_.bottom();
}

void Label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.alpha() > 0) p.fillRect(rect(), background_);
    sync();
    p.setClipRect(rect());
    renderer_.paint(&p, text_rect());
}

// --- HyperlinkLabel ---

HyperlinkLabel::HyperlinkLabel(QWidget* parent) : Label(parent) { init(); }
HyperlinkLabel::HyperlinkLabel(const QString& text, QWidget* parent) : Label(text, parent) { init(); }

void HyperlinkLabel::init() {
    set_text_style({.color = QColor::fromRgbF(0.5, 0.5, 1, 1),
                    .font_size = dp(16),
                    .markup = true,
                    .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                    .wrap = true});
    // Without this attribute Qt delivers no TouchBegin here, and event() would see just mouse
    // presses.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

QString HyperlinkLabel::ref_at(const QPoint& pos) const {
    sync();
    return renderer_.anchor_at(QPointF(pos), text_rect());
}

void HyperlinkLabel::bind_link_text(const QString& message_id, const QString& ref) {
    // Stored before the binding, since reset_label builds the link from it.
    link_ref_ = ref;
    if (link_.bind(this, message_id, TextLookup::table)) reset_label();
}

// A link binding takes precedence over the plain one of Label. The translation is wrapped as one
// underlined link whose target is link_ref_, the value ref_at finds again under a press.
void HyperlinkLabel::reset_label() {
    if (!link_.bound()) {
        Label::reset_label();
        return;
    }
    set_text(QStringLiteral("[ref=") + link_ref_ + QStringLiteral("][u]") + link_.text() + QStringLiteral("[/u][/ref]"));
}

// Two targets are known: url opens the address held in the member of that name, action runs
// custom_action if set. Others are ignored.
void HyperlinkLabel::on_ref_press(const QString& ref) {
    if (ref == QLatin1String("url")) {
        open_web_address(url, this);
    } else if (ref == QLatin1String("action")) {
        if (custom_action) custom_action();
    }
}

// Links act on the press, not the release. A press beside a link takes the default path, so it can
// reach the parent. Accepting TouchBegin brings the rest of the touch here and keeps Qt from also
// making a mouse press of it, which would open the link twice.
bool HyperlinkLabel::event(QEvent* e) {
    std::optional<QPoint> pos;
    if (e->type() == QEvent::MouseButtonPress) {
        pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    } else if (e->type() == QEvent::TouchBegin) {
        if (auto point = first_touch_point(e)) pos = point->toPoint();
    }
    if (pos) {
        const QString ref = ref_at(*pos);
        if (ref.isEmpty()) return QWidget::event(e);
        e->accept();
        run_guarded([&] { on_ref_press(ref); });
        return true;
    }
    if (e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

// --- IfBlock ---

IfBlock::IfBlock(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void IfBlock::add_widget(QWidget* child) {
    layout_->addWidget(child);
    child->show();
}

// The signal follows the move of the children, so a listener finds them in their new state;
// setting the same value again emits nothing.
void IfBlock::set_should_display(bool value) {
    if (value == should_display_) return;
    should_display_ = value;
    update_visibility();
    emit should_display_changed(value);
}

std::vector<QWidget*> IfBlock::shown_children() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget()) out.push_back(w);
    return out;
}

std::vector<QWidget*> IfBlock::saved_children() const {
    std::vector<QWidget*> out;
    for (const Saved& s : saved_children_)
        if (s.widget) out.push_back(s.widget);
    return out;
}

// Hiding moves the children from the layout to saved_children_, and showing puts them back in the
// same order. was_hidden remembers those hidden on their own account: of A shown and B hidden,
// just A is visible again afterwards.
void IfBlock::update_visibility() {
    if (should_display_) {
        int at = 0;
        for (const Saved& s : saved_children_) {
            if (!s.widget) continue;
            layout_->insertWidget(at++, s.widget);
            s.widget->setVisible(!s.was_hidden);
        }
        saved_children_.clear();
        return;
    }
    // Children added while hidden join the ones already saved, after them.
    for (QWidget* w : shown_children()) {
        // isHidden() reports the child's own state; isVisible() is also false while a parent is
        // hidden, and would make such children come back hidden.
        saved_children_.push_back({w, w->isHidden()});
        layout_->removeWidget(w);
        w->hide();  // still owned by the block
    }
}

// --- ClickableImageBox ---

ClickableImageBox::ClickableImageBox(QWidget* parent) : Button(parent) { init(); }
ClickableImageBox::ClickableImageBox(const QString& url, const QString& source, QWidget* parent)
    : Button(parent), url_(url) {
    init();
    set_source(source);
}

void ClickableImageBox::init() {
    set_background_color(QColor::fromRgbF(0.5, 0.5, 0.5, 1));
    bind_release([this] { open_url(); });
}

void ClickableImageBox::set_source(const QString& source) {
    source_ = source;
    image_ = QPixmap(source);
    update();
}

void ClickableImageBox::open_url() { open_web_address(url_, this); }

void ClickableImageBox::paintEvent(QPaintEvent* e) {
    Button::paintEvent(e);
    if (image_.isNull()) return;
    const int pad = static_cast<int>(dp(12));
    const QRect box = rect().adjusted(pad, pad, -pad, -pad);
    if (box.isEmpty()) return;
    // Enlarges a small picture to fill the box, where Image only shrinks.
    const QSize scaled = image_.size().scaled(box.size(), Qt::KeepAspectRatio);
    // QRect::center() rounds down, hence the + 1: in a box from 0 to 99 the centre is 49, and a
    // picture 100 wide starts at 49 - 50 + 1 = 0.
    const QRect target(box.center().x() - scaled.width() / 2 + 1, box.center().y() - scaled.height() / 2 + 1,
                       scaled.width(), scaled.height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, image_);
}

// --- Image ---

Image::Image(const QString& source, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    set_source(source);
}

void Image::set_source(const QString& source) {
    source_ = source;
    image_ = QPixmap();
    if (!source.isEmpty()) {
        image_ = QPixmap(source);
        // A relative path is tried from the working directory first and then from the program's
        // own. If both fail, image_ stays null and nothing is drawn.
        if (image_.isNull() && QFileInfo(source).isRelative())
            image_ = QPixmap(QDir(QCoreApplication::applicationDirPath()).filePath(source));
    }
    update();
}

// A picture of 400 x 100 in a widget of 200 x 100 becomes 200 x 50 at (0, 25). One that fits keeps
// its size and is centred.
QRect Image::image_rect() const {
    if (image_.isNull() || rect().isEmpty()) return {};
    QSize size = image_.size();
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void Image::paintEvent(QPaintEvent*) {
    const QRect target = image_rect();
    if (target.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, image_);
}

// --- Spacer ---

Spacer::Spacer(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Spacer::set_debug(bool on) {
    debug_ = on;
    update();
}

void Spacer::paintEvent(QPaintEvent*) {
    // Outside debugging a spacer takes up room without painting.
    if (!debug_) return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(1, 0, 0, 0.4));
}

// --- ScreenTitle ---

ScreenTitle::ScreenTitle(const QString& text, QWidget* parent) : Label(text, parent) {
    set_text_style({.font_size = dp(32), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    set_padding(QMargins(20, 0, 20, 0));
    set_background(QColor::fromRgbF(1, 1, 1, 0.1));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// A new translation has another width, so the size is worked out again.
void ScreenTitle::reset_label() {
    Label::reset_label();
    fit_text();
}

void ScreenTitle::resizeEvent(QResizeEvent* e) {
    Label::resizeEvent(e);
    fit_text();
}

// Starts from 32 dp each time, so the title grows back when room returns. With dp(1) = 1, text
// needing 400 in a room of 300 gets floor(32 * 300 / 400) = 24; a room of 100 would give 8 and is
// held at 12.
void ScreenTitle::fit_text() {
    TextStyle style = text_style();
    style.font_size = dp(32);
    // Markup tags are not drawn, so they must not count towards the width.
    const QString shown = style.markup ? markup_to_plain(text()) : text();
    const double needed = QFontMetricsF(style.font(font())).horizontalAdvance(shown);
    const double room = text_rect().width();
    if (needed > room && needed > 0) style.font_size = std::max(dp(12), std::floor(dp(32) * room / needed));
    // An unchanged style returns early there, so a resize that keeps the size causes no new
    // layout.
    set_text_style(style);
}

}  // namespace rvx
