// The song list screen over a library of 10,000 songs and 1,000 playlists (a real file): from its
// construction to its first painted frame, and the frames of drags through the list.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "appcode/models.h"
#include "appcode/queries/queries.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/main_app.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/widgets/lists.h"
#include "bench_support.h"

namespace {

using rvx::Json;

void make_library() { rvx::bench::make_library({.scrambled_names = true, .favorites = false}); }

// Sees the first paint of a widget's viewport.
class PaintSpy : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Construction, the first entering (the list read from the file and filled), the first frame.
void BM_SongListScreenToFirstFrame(benchmark::State& state) {
    make_library();
    rvx::MainApp app;
    app._init_colors();
    for (auto _ : state) {
        auto screen = std::make_unique<rvx::LibraryListScreen>(rvx::LibraryList::songs, rvx::LibraryList::songs.name);
        screen->resize(800, 360);
        PaintSpy spy;
        screen->target_rv->viewport()->installEventFilter(&spy);
        screen->show();
        screen->on_enter();
        while (!spy.painted) QCoreApplication::processEvents();
        state.PauseTiming();
        if (screen->target_rv->data().size() != 10000) state.SkipWithError("wrong row count");
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SongListScreenToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The screen as the user sees it: the list read from the file and on show.
struct ShownSongList {
    rvx::MainApp app;
    std::unique_ptr<rvx::LibraryListScreen> screen;
    ShownSongList() {
        make_library();
        app._init_colors();
        screen = std::make_unique<rvx::LibraryListScreen>(rvx::LibraryList::songs, rvx::LibraryList::songs.name);
        screen->resize(800, 360);
        screen->show();
        screen->on_enter();
        QCoreApplication::processEvents();
    }
    rvx::RVDetailedList* list() const { return screen->target_rv; }
};

void report_frames(benchmark::State& state, const std::vector<double>& frames) {
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["max_frame_ms"] = rvx::bench::percentile(frames, 1.0);
    state.counters["p99_frame_ms"] = rvx::bench::percentile(frames, 0.99);
    state.counters["median_frame_ms"] = rvx::bench::percentile(frames, 0.5);
}

// The scroll bar's handle dragged by the mouse from the top to the bottom in 400 moves: each frame
// is one move (the list jumps about 1,500 px) and the paint of the list.
void BM_SongListScrollBarDragTopToBottom(benchmark::State& state) {
    ShownSongList shown;
    QScrollBar* bar = shown.list()->verticalScrollBar();
    QWidget* viewport = shown.list()->viewport();
    std::vector<double> frames;
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const int travel = bar->height() - handle.top();
        QPoint at = handle.center();
        const int start_y = at.y();
        QMouseEvent down(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &down);
        for (int i = 1; i <= 400; ++i) {
            QElapsedTimer frame;
            frame.start();
            at.setY(start_y + travel * i / 400);
            QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(bar, &move);
            viewport->repaint();
            frames.push_back(frame.nsecsElapsed() / 1e6);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(bar, &up);
        if (bar->value() != bar->maximum()) state.SkipWithError("the drag did not reach the bottom");
    }
    report_frames(state, frames);
}
BENCHMARK(BM_SongListScrollBarDragTopToBottom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A finger drags the list up, 40 px per frame, drag after drag, until it has travelled 30,000 px
// (500 rows). The scroller moves the content on its own ticks (about 60 a second, real time); a
// frame is the handling of the move, of the tick that moves the list, and the paint.
void BM_SongListFingerDrags(benchmark::State& state) {
    ShownSongList shown;
    rvx::ScopedManualClock clock;  // input times of the scroller
    QWidget* viewport = shown.list()->viewport();
    QScrollBar* bar = shown.list()->verticalScrollBar();
    std::vector<double> frames;
    const auto send = [&](QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, viewport->mapToGlobal(at), button, buttons, {});
        QCoreApplication::sendEvent(viewport, &e);
    };
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        while (bar->value() < 30000) {
            const int before = bar->value();
            QPoint at(viewport->width() / 2, viewport->height() - 20);
            send(QEvent::MouseButtonPress, at);
            while (at.y() > 60) {
                QElapsedTimer work;
                work.start();
                clock.advance(1.0 / 60);
                at.ry() -= 40;
                send(QEvent::MouseMove, at);
                double ms = work.nsecsElapsed() / 1e6;
                // Wait for the scroller's tick that moves the list; count only the pass that ran it.
                const int shown_at = bar->value();
                QElapsedTimer waited;
                waited.start();
                while (bar->value() == shown_at && waited.elapsed() < 100) {
                    work.restart();
                    QCoreApplication::processEvents();
                    if (bar->value() != shown_at) ms += work.nsecsElapsed() / 1e6;
                }
                work.restart();
                viewport->repaint();
                frames.push_back(ms + work.nsecsElapsed() / 1e6);
            }
            clock.advance(0.5);  // held still before lifting: no flick
            send(QEvent::MouseMove, at);
            send(QEvent::MouseButtonRelease, at);
            QCoreApplication::processEvents();
            if (bar->value() <= before) {
                state.SkipWithError("the drag did not scroll");
                break;
            }
        }
    }
    report_frames(state, frames);
}
BENCHMARK(BM_SongListFingerDrags)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return rvx::bench::run_widget_benchmarks(argc, argv); }
