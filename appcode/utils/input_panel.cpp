#include "appcode/utils/input_panel.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "appcode/utils/clock.h"
#include "appcode/utils/misc.h"

namespace rvx {

namespace {

bool virtual_keyboard_in_use() { return qgetenv("QT_IM_MODULE") == "qtvirtualkeyboard"; }

// The keyboard's window (a QQuickView over the screen), once its QML scene has been loaded.
QWindow* keyboard_view() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (QByteArray(window->metaObject()->className()) == "QtVirtualKeyboard::InputView") return window;
    return nullptr;
}

// The keyboard's settings (the QML singleton VirtualKeyboardSettings, whose locale and
// activeLocales decide its language). Qt 6.4 gives a Widgets program no handle on it, and
// libQt6VirtualKeyboard no public header, so it is found in the keyboard's own scene: the
// Connections objects there that follow it name it as their target.
QObject* keyboard_settings() {
    static QPointer<QObject> found;
    static bool warned = false;
    if (found) return found;
    QWindow* view = keyboard_view();
    auto* scene = view ? view->property("contentItem").value<QObject*>() : nullptr;
    if (!scene) return nullptr;
    for (QObject* o : scene->findChildren<QObject*>()) {
        auto* target = o->property("target").value<QObject*>();
        if (target && QByteArray(target->metaObject()->className()) == "QtVirtualKeyboard::QQuickVirtualKeyboardSettings") {
            found = target;
            return found;
        }
    }
    if (!warned) print_warning("the on-screen keyboard's settings were not found: it keeps its own language");
    warned = true;
    return nullptr;
}

QStringList& wanted_locales() {
    static QStringList locales;
    return locales;
}

void apply_locales() {
    const QStringList& wanted = wanted_locales();
    if (wanted.isEmpty()) return;
    QObject* settings = keyboard_settings();
    if (!settings) return;
    // The list first: a locale outside the old list would not be taken.
    if (settings->property("activeLocales").toStringList() != wanted) settings->setProperty("activeLocales", wanted);
    if (settings->property("locale").toString() != wanted.front()) settings->setProperty("locale", wanted.front());
}

// Asks for the keyboard of a text input while it has the focus; draws nothing.
class InputProbe : public QWidget {
public:
    explicit InputProbe(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_InputMethodEnabled);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::StrongFocus);
        setInputMethodHints(TEXT_INPUT_HINTS);
        setGeometry(0, 0, 1, 1);
    }
};

class Preparation;
Preparation* g_preparation = nullptr;
void end_preparation_for(QObject* focus);

// Every change of focus: the keyboard, loaded by then when the new focus object takes input (Qt's
// input context hears of it before this signal), gets the languages, and a preparation under way
// ends when an input other than its probe takes the focus.
void follow_focus() {
    static bool following = false;
    if (following || !qApp) return;
    following = true;
    QObject::connect(qApp, &QGuiApplication::focusObjectChanged, qApp, [](QObject* focus) {
        end_preparation_for(focus);
        apply_locales();
    });
}

// Loads the keyboard and has it draw once, masked to one pixel in the screen's corner; then hides
// it and gives the focus back. It ends at the keyboard's first frame, or after 3 s without one.
class Preparation : public QObject {
public:
    explicit Preparation(QWidget* window) : QObject(window), window_(window) { g_preparation = this; }
    ~Preparation() override {
        if (g_preparation == this) g_preparation = nullptr;
        if (!finished_ && view_) view_->setMask(keyboard_mask_);  // its window went first
    }
    bool is_probe(const QObject* o) const { return o && o == probe_.data(); }

    void start() {
        QWidget* focus = QApplication::focusWidget();
        if (keyboard_view() || QGuiApplication::inputMethod()->isVisible() || !window_ ||
            (focus && focus->testAttribute(Qt::WA_InputMethodEnabled))) {
            finish();
            return;
        }
        // Only an active window gives its widgets the focus. Without a window manager the kiosk's
        // window is activated by the first touch, so it is activated here (at most 1 s is waited).
        if (!window_->isActiveWindow()) {
            if (activation_checks_++ == 0) window_->activateWindow();
            if (activation_checks_ > 20) finish();
            else Clock::instance().schedule_once([this] { start(); }, 0.05, this);
            return;
        }
        previous_focus_ = focus;
        probe_ = new InputProbe(window_);
        probe_->show();
        probe_->setFocus(Qt::OtherFocusReason);  // the keyboard loads its scene here
        view_ = keyboard_view();
        if (!view_) {
            finish();
            return;
        }
        apply_locales();
        // The keyboard masks its window to its keys itself, at every change of their rectangle,
        // and the rectangle is known only once the scene is laid out. Each time, the keyboard's
        // mask is kept for the end and the pixel set again before anything is drawn (Qt's input
        // context tells the keyboard first, then QInputMethod).
        const QRect screen = view_->screen() ? view_->screen()->geometry() : QRect(0, 0, 1, 1);
        pixel_ = QRegion(screen.width() - 1, screen.height() - 1, 1, 1);
        keyboard_mask_ = view_->mask();
        view_->setMask(pixel_);
        connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this, [this] {
            if (finished_ || !view_ || view_->mask() == pixel_) return;
            keyboard_mask_ = view_->mask();
            view_->setMask(pixel_);
        });
        // The view's frameSwapped (a QQuickWindow signal, from its render thread) reaches the main
        // thread as the deletion of a marker object.
        auto* frame_marker = new QObject(this);
        connect(view_, SIGNAL(frameSwapped()), frame_marker, SLOT(deleteLater()));
        connect(frame_marker, &QObject::destroyed, this, [this] { finish(); });
        Clock::instance().schedule_once([this] { finish(); }, 3.0, this);
        QGuiApplication::inputMethod()->show();
    }

    // Also when an input takes the focus meanwhile: its keyboard then stays, with its own mask.
    void finish() {
        if (finished_) return;
        finished_ = true;
        if (g_preparation == this) g_preparation = nullptr;
        if (probe_ && probe_->hasFocus()) {
            QGuiApplication::inputMethod()->hide();
            if (previous_focus_) previous_focus_->setFocus(Qt::OtherFocusReason);
            else probe_->clearFocus();
        }
        disconnect(QGuiApplication::inputMethod(), nullptr, this, nullptr);
        if (view_) view_->setMask(keyboard_mask_);
        delete probe_.data();
        deleteLater();
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> previous_focus_;
    QPointer<InputProbe> probe_;
    QPointer<QWindow> view_;
    QRegion pixel_;          // the one pixel shown while the keyboard draws
    QRegion keyboard_mask_;  // the keyboard's own mask
    int activation_checks_ = 0;
    bool finished_ = false;
};

bool takes_input(QObject* focus) {
    if (!focus) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

void end_preparation_for(QObject* focus) {
    if (g_preparation && !g_preparation->is_probe(focus) && takes_input(focus)) g_preparation->finish();
}

// Starts a preparation right after the first paint of a widget of its window.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window_) {
            qApp->removeEventFilter(this);
            auto* preparation = new Preparation(window_);
            Clock::instance().schedule_once([preparation] { preparation->start(); }, 0, preparation);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void release_input_panel_windows() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (QByteArray(window->metaObject()->className()).startsWith("QtVirtualKeyboard::")) window->destroy();
}

int input_panel_lift(const QRect& area, const QRect& keep, const QRect& panel) {
    const QRect shown = keep.intersected(area);
    if (panel.isEmpty() || shown.isEmpty()) return 0;
    if (panel.right() < shown.left() || panel.left() > shown.right()) return 0;
    const int needed = shown.y() + shown.height() - panel.y();
    const int room = shown.y() - area.y();
    return std::clamp(needed, 0, std::max(0, room));
}

QStringList input_panel_locales(const std::string& lang) {
    const std::pair<const char*, const char*> layouts[] = {{"EN", "en_GB"}, {"PL", "pl_PL"}, {"DE", "de_DE"}};
    QStringList locales;
    for (const auto& [code, locale] : layouts)
        if (lang == code) locales << QString::fromLatin1(locale);
    if (locales.isEmpty()) locales << QString::fromLatin1(layouts[0].second);
    for (const auto& [code, locale] : layouts)
        if (!locales.contains(QLatin1String(locale))) locales << QString::fromLatin1(locale);
    return locales;
}

void set_input_panel_language(const std::string& lang) {
    wanted_locales() = input_panel_locales(lang);
    follow_focus();
    apply_locales();
}

void prepare_input_panel_after_first_paint(QWidget* window) {
    if (!window || !virtual_keyboard_in_use()) return;
    follow_focus();
    new AfterFirstPaint(window);
}

bool input_panel_preparing() { return g_preparation != nullptr; }

}  // namespace rvx
