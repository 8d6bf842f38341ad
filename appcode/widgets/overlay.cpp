#include "appcode/widgets/overlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "appcode/utils/input_panel.h"
#include "appcode/utils/main_app.h"
#include "appcode/widgets/press_button.h"
#include "appcode/widgets/touch.h"

namespace rvx {

namespace {

// Open overlays, oldest first; the last live one is on top.
std::vector<QPointer<Overlay>>& open_overlays() {
    static std::vector<QPointer<Overlay>> list;
    return list;
}

void forget(Overlay* overlay) {
    auto& list = open_overlays();
    list.erase(std::remove_if(list.begin(), list.end(), [overlay](const QPointer<Overlay>& p) {
                   return p.isNull() || p.data() == overlay;
               }),
               list.end());
}

// Keeps key presses away from the widgets beneath the top overlay and gives it Escape.
class KeyGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        Overlay* top = Overlay::topmost();
        auto* w = qobject_cast<QWidget*>(watched);
        if (!top || !w || !top->isVisible()) return false;
        const bool inside = (w == top || top->isAncestorOf(w));
        if (inside) return false;  // Escape reaches the overlay through its children
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && e->type() == QEvent::KeyPress) {
            QKeyEvent copy(QEvent::KeyPress, Qt::Key_Escape, key->modifiers());
            QCoreApplication::sendEvent(top, &copy);
        }
        return true;
    }
};

void ensure_key_guard() {
    static KeyGuard* guard = nullptr;
    if (!guard && qApp) {
        guard = new KeyGuard;
        guard->setParent(qApp);
        qApp->installEventFilter(guard);
    }
}

// The overlay nearest to w among w's ancestors (w itself included), or nullptr.
Overlay* owning_overlay(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<Overlay*>(w)) return overlay;
    return nullptr;
}

}  // namespace

Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    QInputMethod* panel = QGuiApplication::inputMethod();
    connect(panel, &QInputMethod::visibleChanged, this, &Overlay::follow_input_panel);
    connect(panel, &QInputMethod::keyboardRectangleChanged, this, &Overlay::follow_input_panel);
    connect(qApp, &QApplication::focusChanged, this, &Overlay::follow_input_panel);
}

Overlay::~Overlay() {
    // QWidget's destructor, which runs after this one, may move the focus away from a child.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::inputMethod(), nullptr, this, nullptr);
    fade_.cancel();
    forget(this);
}

Overlay* Overlay::topmost() {
    auto& list = open_overlays();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (*it)->is_open()) return it->data();
    return nullptr;
}

void Overlay::open(QWidget* target) {
    if (dismissed_) {
        if (delete_on_dismiss_) return;
        dismissed_ = false;
        closing_ = false;
        if (effect_) effect_->setOpacity(1.0);
    }
    if (!target) target = parentWidget();
    if (!target) {
        if (MainApp* app = MainApp::get_running_app()) target = app->main_root;
    }
    if (!target) return;
    if (target_ && target_ != target) target_->removeEventFilter(this);
    target_ = target;
    if (parentWidget() != target) setParent(target);
    target->installEventFilter(this);
    setGeometry(target->rect());
    open_ = true;
    forget(this);
    open_overlays().emplace_back(this);
    ensure_key_guard();
    raise();
    show();
    setFocus(Qt::PopupFocusReason);
}

void Overlay::dismiss() {
    if (dismissed_) return;
    const bool was_closing = closing_;
    dismissed_ = true;
    if (!was_closing) run_guarded([this] { about_to_leave(); });
    fade_.cancel();
    if (target_) target_->removeEventFilter(this);
    forget(this);
    // Qt hands the focus of a widget being hidden to the next one in the window, which may be a
    // text input beneath (on the kiosk the on-screen keyboard would come up): the focus ends here.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) focus->clearFocus();
    hide();
    set_lift(0);
    emit dismissed();
    if (delete_on_dismiss_) deleteLater();
}

void Overlay::close() {
    if (closing_ || dismissed_) return;
    closing_ = true;
    run_guarded([this] { about_to_leave(); });
    fade_ = Clock::instance().animate(
        FADE_SECONDS, [this](double progress) { set_opacity(1.0 - progress); },
        [this] { run_guarded([this] { after_close(); }); }, this);
}

void Overlay::after_close() { dismiss(); }

double Overlay::opacity() const { return effect_ ? effect_->opacity() : 1.0; }

void Overlay::set_opacity(double value) {
    value = std::clamp(value, 0.0, 1.0);
    if (!effect_) {
        effect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect_);
    }
    effect_->setOpacity(value);
}

void Overlay::set_dim_color(const QColor& color) {
    dim_color_ = color;
    update();
}

void Overlay::paintEvent(QPaintEvent*) {
    if (dim_color_.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), dim_color_);
}

void Overlay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layout_content();
    follow_input_panel();
}

void Overlay::follow_input_panel() {
    if (lifting_) return;
    int lift = 0;
    QInputMethod* panel = QGuiApplication::inputMethod();
    QWidget* focus = QApplication::focusWidget();
    if (is_open() && target_ && layout() && panel->isVisible() && focus &&
        focus->testAttribute(Qt::WA_InputMethodEnabled) && owning_overlay(focus) == this) {
        // In screen coordinates, where the keyboard reports its panel; the target's area and the
        // input where they stand without the lift, so the answer does not depend on the lift in force.
        const QRect area(target_->mapToGlobal(QPoint(0, 0)), target_->size());
        const QRect input(focus->mapToGlobal(QPoint(0, lift_)), focus->size());
        const QRect keep = input.adjusted(0, 0, 0, input.height());
        lift = input_panel_lift(area, keep, panel->keyboardRectangle().toAlignedRect());
    }
    set_lift(lift);
}

QRect Overlay::covering_rect() const { return target_ ? target_->rect().adjusted(0, -lift_, 0, 0) : geometry(); }

void Overlay::set_lift(int lift) {
    if (lift == lift_) return;
    // The overlay reaches lift pixels above its target, and a bottom margin of as much keeps its
    // layout to the target's height: the content stands lift higher, laid out as before, and the
    // overlay still covers the whole target.
    lifting_ = true;
    lift_ = lift;
    setContentsMargins(0, 0, 0, lift);
    if (!dismissed_) setGeometry(covering_rect());
    if (layout()) layout()->activate();  // placed now: the next reading of the input sees the lift
    lifting_ = false;
}

bool Overlay::outside_content(const QPointF& pos) const {
    if (!content_) return true;
    return !content_->geometry().contains(pos.toPoint());
}

bool Overlay::mouse_only_child_at(const QPointF& pos) const {
    QWidget* child = childAt(pos.toPoint());
    if (!child) return false;
    for (QWidget* w = child; w && w != this; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_AcceptTouchEvents) && !qobject_cast<Overlay*>(w)) return false;
    return true;
}

void Overlay::press_at(const QPointF& pos) { pressed_outside_ = auto_dismiss_ && outside_content(pos); }

void Overlay::release_at(const QPointF& pos) {
    const bool dismiss_now = pressed_outside_ && auto_dismiss_ && outside_content(pos);
    pressed_outside_ = false;
    if (dismiss_now) dismiss();
}

bool Overlay::event(QEvent* e) {
    switch (e->type()) {
    // Whatever lands on the overlay stops here: nothing beneath it receives it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        press_at(static_cast<QMouseEvent*>(e)->position());
        e->accept();
        return true;
    case QEvent::MouseButtonRelease:
        release_at(static_cast<QMouseEvent*>(e)->position());
        e->accept();
        return true;
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchUpdate:
    case QEvent::TouchCancel:
        e->accept();
        return true;
    case QEvent::TouchBegin: {
        if (const auto pos = first_touch_point(e)) {
            // A widget of the overlay that takes no touches (a text input, a beat dot) gets the
            // mouse press Qt makes of a touch nobody takes; nothing beneath gets anything.
            if (mouse_only_child_at(*pos)) {
                e->ignore();
                return false;
            }
            press_at(*pos);
        }
        e->accept();
        return true;
    }
    case QEvent::TouchEnd:
        if (const auto pos = first_touch_point(e)) release_at(*pos);
        e->accept();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            if (dismiss_on_escape_) dismiss();
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void Overlay::closeEvent(QCloseEvent* e) {
    e->ignore();
    close();
}

bool Overlay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == target_ && e->type() == QEvent::Resize && !dismissed_) setGeometry(covering_rect());
    return false;
}

}  // namespace rvx
