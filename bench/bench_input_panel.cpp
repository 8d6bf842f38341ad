// The kiosk's on-screen keyboard (Qt's virtual keyboard): how long the first keyboard of a run and
// a later one take to come up for a text input, with and without its preparation after the first
// frame. Each start is a program of its own (this one with --kiosk) on a private X server
// (xvfb-run), started as the kiosk starts: the real application, its database in a temporary
// folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/main_app_init.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/input_panel.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/startup.h"
#include "bench_support.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double ms_since(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// --- the child: one kiosk start ---

QWindow* keyboard_view() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (QByteArray(w->metaObject()->className()) == "QtVirtualKeyboard::InputView") return w;
    return nullptr;
}

// A key of the keyboard's scene is laid out and visible.
bool keys_shown(QWindow* view) {
    auto* scene = view ? view->property("contentItem").value<QObject*>() : nullptr;
    if (!scene || !view->isVisible()) return false;
    for (QObject* o : scene->findChildren<QObject*>()) {
        const QByteArray type = o->metaObject()->className();
        if (type.startsWith("Key_QMLTYPE") && o->property("visible").toBool() && o->property("width").toDouble() > 0)
            return true;
    }
    return false;
}

// Calls done(ms) at the first frame the keyboard swaps with its keys on show, ms after t0.
void when_keyboard_drawn(SteadyClock::time_point t0, std::function<void(double)> done) {
    QWindow* view = keyboard_view();
    if (!view) return done(-1);
    auto* marker = new QObject;
    QObject::connect(view, SIGNAL(frameSwapped()), marker, SLOT(deleteLater()));
    QObject::connect(marker, &QObject::destroyed, [t0, done = std::move(done)] {
        const double ms = ms_since(t0);
        if (keys_shown(keyboard_view())) done(ms);
        else when_keyboard_drawn(t0, done);
    });
}

// The longest time the main thread went without serving a 10 ms timer.
class StallMeter {
public:
    void start() {
        last_ = SteadyClock::now();
        event_ = rvx::Clock::instance().schedule_interval([this] {
            const auto now = SteadyClock::now();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        }, 0.01);
    }
    double stop() {
        event_.cancel();
        return longest_;
    }

private:
    rvx::ClockEvent event_;
    SteadyClock::time_point last_;
    double longest_ = 0;
};

int run_kiosk(int argc, char** argv, bool prepare) {
    using namespace rvx;
    QTemporaryDir home;  // the per-user folder and its database
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const StartupDecision startup = decide_startup(StartupEnvironment{}, "rytmovex-bench", "Linux");
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    QApplication qapp(argc, argv);
    QDir::setCurrent(QString::fromUtf8(RVX_OUT_DIR));  // res/ and locale/, as beside the program
    ScopedModuleFolder modules(QString::fromUtf8(RVX_OUT_DIR));

    MainApp app;
    install_application_shell(app);
    app.device = startup.device;
    app.version = VERSION;
    app.title = QString::fromLatin1(WINDOW_TITLE);

    StallMeter stalls;
    double first_ms = -1, later_ms = -1, stall_ms = -1;
    QPointer<PopupSongForm> form;
    // A text input takes the focus (as a form that opens gives it, or a tap) and asks for the keyboard.
    double first_focus_ms = -1, digits_ms = -1;
    const auto time_keyboard = [&](FormLineInput* input, std::function<void(double)> done) {
        const auto t0 = SteadyClock::now();
        input->setFocus(Qt::MouseFocusReason);
        if (first_focus_ms < 0) first_focus_ms = ms_since(t0);  // the keyboard's scene loads in here
        when_keyboard_drawn(t0, std::move(done));
    };
    const auto hide_keyboard = [&] {
        form->setFocus();
        QGuiApplication::inputMethod()->hide();
    };
    const auto measure = [&] {
        stall_ms = stalls.stop();
        form = new PopupSongForm(app.main_root, Json::object(), "Add song");
        form->open();
        // The name input, again after the keyboard went, then a number input (digits layout).
        Clock::instance().schedule_once([&] {
            time_keyboard(form->name_input(), [&](double ms) {
                first_ms = ms;
                hide_keyboard();
                Clock::instance().schedule_once([&] {
                    time_keyboard(form->name_input(), [&](double ms2) {
                        later_ms = ms2;
                        hide_keyboard();
                        Clock::instance().schedule_once([&] {
                            time_keyboard(form->tempo_normal_input(), [&](double ms3) {
                                digits_ms = ms3;
                                hide_keyboard();
                                Clock::instance().schedule_once([] { QApplication::exit(0); }, 0.2);
                            });
                        }, 0.5);
                    });
                }, 0.5);
            });
        }, 0.5);
    };
    const int status = app.run([&](QWidget& window) {
        apply_window_setup(window, startup.window);
        if (prepare) prepare_input_panel_after_first_paint(&window);
        // From the first frame on, the main thread's stalls; 2.5 s later (the preparation is over
        // by then) the song form opens and its name input asks for the keyboard, twice.
        struct FirstPaint : QObject {
            std::function<void()> fn;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint && fn) {
                    std::exchange(fn, {})();
                    qApp->removeEventFilter(this);
                }
                return QObject::eventFilter(o, e);
            }
        };
        auto* first_paint = new FirstPaint;
        first_paint->setParent(&window);
        first_paint->fn = [&] {
            stalls.start();
            // A touch activates the window without a window manager (and so does the preparation).
            app.main_root->activateWindow();
            Clock::instance().schedule_once(measure, 2.5, app.main_root);
        };
        qApp->installEventFilter(first_paint);
    });
    release_input_panel_windows();
    QTextStream(stdout) << first_ms << ' ' << later_ms << ' ' << stall_ms << ' ' << first_focus_ms << ' ' << digits_ms
                        << '\n';
    return status;
}

// --- the benchmark ---

QString g_self;

struct KioskRun {
    double first_ms = -1, later_ms = -1, stall_ms = -1, first_focus_ms = -1, digits_ms = -1;
};

KioskRun run_child(bool prepare) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess p;
    p.setProcessEnvironment(env);
    QStringList args{"-a", "-s", "-screen 0 480x320x24", g_self, "--kiosk"};
    if (prepare) args << "--prepare";
    p.start("xvfb-run", args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    KioskRun run;
    // The figures are the child's last line (the program prints its own lines before them).
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {};
    QString figures = lines.last();
    QTextStream out(&figures);
    out >> run.first_ms >> run.later_ms >> run.stall_ms >> run.first_focus_ms >> run.digits_ms;
    return run;
}

// Medians over the starts. first_keyboard_ms, later_keyboard_ms: from the song form's name input
// taking the focus to the keyboard's first frame with its keys, the run's first time and the next;
// first_keyboard_load_ms: the part of the first spent inside the focus change, where the keyboard
// loads its QML scene (the rest is its first drawing); first_digits_keyboard_ms: the number input
// after them (the digits layout's first showing); main_thread_stall_ms: the longest stall of the
// main thread from the first frame until the form opens (what the preparation costs there).
void BM_KioskKeyboard(benchmark::State& state, bool prepare) {
    std::vector<double> first, later, stall, load, digits;
    for (auto _ : state) {
        const KioskRun run = run_child(prepare);
        if (run.first_ms < 0 || run.later_ms < 0) {
            state.SkipWithError("the kiosk's keyboard did not come up");
            return;
        }
        first.push_back(run.first_ms);
        later.push_back(run.later_ms);
        stall.push_back(run.stall_ms);
        load.push_back(run.first_focus_ms);
        digits.push_back(run.digits_ms);
        state.SetIterationTime(run.first_ms / 1000);
    }
    const auto median = [](std::vector<double>& v) { return rvx::bench::percentile(v, 0.5); };
    state.counters["first_keyboard_ms"] = median(first);
    state.counters["later_keyboard_ms"] = median(later);
    state.counters["first_keyboard_load_ms"] = median(load);
    state.counters["first_digits_keyboard_ms"] = median(digits);
    state.counters["main_thread_stall_ms"] = median(stall);
}

BENCHMARK_CAPTURE(BM_KioskKeyboard, unprepared, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CAPTURE(BM_KioskKeyboard, prepared, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--kiosk") == 0)
        return run_kiosk(argc, argv, argc > 2 && std::strcmp(argv[2], "--prepare") == 0);
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
