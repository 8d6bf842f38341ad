#include <gtest/gtest.h>

#include <QTest>
#include <QTouchEvent>
#include <functional>
#include <optional>
#include <vector>

#include "appcode/widgets/touch.h"
#include "widget_fixture.h"

using namespace rvx;

namespace {

// A 100 x 100 widget in the corner of a 200 x 200 window that notes what the reader makes of each
// touch event Qt delivers to it.
struct Probe : QWidget {
    struct Seen {
        QEvent::Type type;
        bool lifts;
        std::optional<QPointF> first;
        bool inside;
    };
    std::vector<Seen> seen;
    explicit Probe(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_AcceptTouchEvents);
        setGeometry(0, 0, 100, 100);
    }
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            seen.push_back({e->type(), touch_lifts(e), first_touch_point(e), touch_inside(this, e)});
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

}  // namespace

// One finger held while a second goes down and up, then the first moves out and lifts: only the
// events that lift a finger say so, the second finger's lift among them.
TEST(TouchReader, FirstPointAndLiftsOfRealTouchSequences) {
    QWidget window;
    window.resize(200, 200);
    auto* probe = new Probe(&window);
    rvx::test::show_and_wait(&window);
    QPointingDevice* device = rvx::test::touch_device();

    struct Step {
        const char* what;
        std::function<void()> send;
        QEvent::Type type;
        bool lifts;
        std::optional<QPointF> first;  // for an event of one point, its place
        bool inside;                   // checked with first
    };
    const std::vector<Step> steps = {
        {"first finger down", [&] { QTest::touchEvent(&window, device).press(0, {10, 10}, &window); },
         QEvent::TouchBegin, false, QPointF(10, 10), true},
        {"second finger down", [&] { QTest::touchEvent(&window, device).stationary(0).press(1, {50, 50}, &window); },
         QEvent::TouchUpdate, false, std::nullopt, false},
        {"second finger lifted", [&] { QTest::touchEvent(&window, device).stationary(0).release(1, {50, 50}, &window); },
         QEvent::TouchUpdate, true, std::nullopt, false},
        {"first finger moved out", [&] { QTest::touchEvent(&window, device).move(0, {150, 150}, &window); },
         QEvent::TouchUpdate, false, QPointF(150, 150), false},
        {"first finger lifted", [&] { QTest::touchEvent(&window, device).release(0, {150, 150}, &window); },
         QEvent::TouchEnd, true, QPointF(150, 150), false},
    };
    for (const Step& step : steps) {
        probe->seen.clear();
        step.send();
        ASSERT_EQ(probe->seen.size(), 1u) << step.what;
        const Probe::Seen& seen = probe->seen.front();
        EXPECT_EQ(seen.type, step.type) << step.what;
        EXPECT_EQ(seen.lifts, step.lifts) << step.what;
        if (!step.first) continue;
        EXPECT_EQ(seen.first, step.first) << step.what;
        EXPECT_EQ(seen.inside, step.inside) << step.what;
    }

    // A cancel carries no point: it lifts, and nothing is inside.
    probe->seen.clear();
    QTouchEvent cancel(QEvent::TouchCancel, device);
    QCoreApplication::sendEvent(probe, &cancel);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(probe->seen.front().lifts);
    EXPECT_EQ(probe->seen.front().first, std::nullopt);
    EXPECT_FALSE(probe->seen.front().inside);
}
