// The setting selectors, the triangle buttons and the tempo display with its dial, as real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <cmath>
#include <memory>
#include <numbers>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/views/metronome/label_metronome_tempo.h"
#include "appcode/views/metronome/setting_select.h"
#include "appcode/views/metronome/stepping.h"
#include "support/test_support.h"

using namespace rvx;

namespace {
struct FakeHost : TempoHost {
    QString mode = "tempo";
    const QObject* last = nullptr;
    int tempo = 120;
    int tempo_writes = 0;
    void set_mode(const QString& m) override { mode = m; }
    const QObject* last_touch() const override { return last; }
    void set_last_touch(const QObject* t) override { last = t; }
    int current_tempo() const override { return tempo; }
    void set_current_tempo(long long v) override {
        const int c = clamp_tempo(v);
        if (c == tempo) return;
        tempo = c;
        ++tempo_writes;
    }
};

void send_mouse(QWidget* w, QEvent::Type type, QPointF pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// The value row's central area, 400 x 200: triangles on the left 200 x 200, tempo on the right.
struct SelectorsFixture : ::testing::Test {
    MainApp app;
    FakeHost host;
    MetronomeCentralArea area;
    TriangleButton* count = new TriangleButton(true);
    TriangleButton* division = new TriangleButton(false);
    LabelMetronomeTempo* tempo = new LabelMetronomeTempo(&host);

    void SetUp() override {
        area.add_triangle(count);
        area.add_triangle(division);
        area.set_tempo_display(tempo);
        for (auto [sel, mode] : {std::pair<LabelMetronomeSettingSelect*, const char*>{count, "count_to"},
                                 {division, "division"}, {tempo, "tempo"}}) {
            sel->set_group("metronome_radio");
            sel->set_mode(mode);
            sel->set_w_root(&host);
        }
        tempo->set_enabled(true);
        area.resize(400, 200);
        area.show();
        test::process_events();
    }
    void tap(QPointF pos) {  // position in the area
        QWidget* target = area.childAt(pos.toPoint());
        if (!target) target = &area;
        const QPointF local = target->mapFrom(&area, pos);
        send_mouse(target, QEvent::MouseButtonPress, local);
        send_mouse(target, QEvent::MouseButtonRelease, local);
    }
    void tap(LabelMetronomeSettingSelect* sel) {
        tap(sel == count ? QPointF(30, 30) : sel == division ? QPointF(170, 170) : QPointF(300, 100));
    }
    LabelMetronomeSettingSelect* selected() {
        for (auto* s : {static_cast<LabelMetronomeSettingSelect*>(count), static_cast<LabelMetronomeSettingSelect*>(division),
                        static_cast<LabelMetronomeSettingSelect*>(tempo)})
            if (s->enabled()) return s;
        return nullptr;
    }
};
}  // namespace

TEST_F(SelectorsFixture, TouchesRoutedByTriangleArea) {
    struct Case { QPointF pos; const char* mode; };
    const Case cases[] = {
        {{20, 20}, "count_to"}, {{180, 180}, "division"}, {{95, 100}, "count_to"},  // y down: just above the diagonal
        {{105, 100}, "division"}, {{300, 50}, "tempo"},
    };
    for (const auto& c : cases) {
        tap(c.pos);
        EXPECT_EQ(host.mode, c.mode) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(selected()->mode(), c.mode);
    }
    // On the diagonal or the border: neither triangle takes it.
    tap(division);
    for (QPointF p : {QPointF(100, 100), QPointF(50, 150), QPointF(150, 50), QPointF(0, 150)}) {
        tap(p);
        EXPECT_EQ(host.mode, "division") << p.x() << "," << p.y();
    }
}

TEST_F(SelectorsFixture, SelectionRecoloursTheGroup) {
    tap(division);
    EXPECT_TRUE(division->enabled());
    EXPECT_FALSE(count->enabled());
    EXPECT_FALSE(tempo->enabled());
    EXPECT_NEAR(division->triangle_color().alphaF(), 0.05, 1e-3);
    EXPECT_EQ(count->triangle_color().alphaF(), 0.0f);
}

TEST_F(SelectorsFixture, DoubleTapSequences) {
    struct Case { const char* what; bool pref; std::vector<int> taps; int selected; };
    // 0 count, 1 division, 2 tempo; tempo is selected at the start of each case.
    const Case cases[] = {
        {"off: one tap selects", false, {1}, 1},
        {"on: one tap selects nothing", true, {0}, 2},
        {"on: the second tap selects", true, {0, 0}, 0},
        {"on: count, division, count selects nothing", true, {0, 1, 0}, 2},
        {"on: ... and a further count selects it", true, {0, 1, 0, 0}, 0},
        {"on: a press on the selected one does not break the pair", true, {0, 2, 0}, 0},
    };
    LabelMetronomeSettingSelect* sels[] = {count, division, tempo};
    for (const auto& c : cases) {
        app.preferences["force_double_tap_in_normal_mode"] = c.pref;
        tempo->on_press();  // reset: a press on tempo (pref off) selects it
        app.preferences["force_double_tap_in_normal_mode"] = false;
        tempo->switch_radio();
        host.mode = "tempo";
        host.last = nullptr;
        app.preferences["force_double_tap_in_normal_mode"] = c.pref;
        for (int t : c.taps) tap(sels[t]);
        EXPECT_EQ(selected(), sels[c.selected]) << c.what;
        EXPECT_EQ(host.mode, sels[c.selected]->mode()) << c.what;
    }
}

TEST_F(SelectorsFixture, PressOnSelectedKeepsTheMemory) {
    app.preferences["force_double_tap_in_normal_mode"] = true;
    host.last = count;
    tap(tempo);  // selected already
    EXPECT_EQ(host.last, count);
    host.last = &area;  // the tab's header was touched in between
    tap(count);
    EXPECT_TRUE(tempo->enabled());
    tap(count);
    EXPECT_TRUE(count->enabled());
}

TEST_F(SelectorsFixture, TrianglesFollowResize) {
    area.resize(600, 300);
    test::process_events();
    EXPECT_EQ(count->geometry(), QRect(0, 0, 300, 300));
    EXPECT_EQ(count->points(), (std::array<double, 6>{0, 300, 300, 300, 0, 0}));
    EXPECT_EQ(division->points(), (std::array<double, 6>{300, 0, 0, 0, 300, 300}));
    EXPECT_EQ(tempo->geometry(), QRect(300, 0, 300, 300));
}

// Every count and division text, drawn at the desktop's and the kiosk's size of the central area,
// lies inside its own triangle (where a touch selects it) and on its side of the drawn diagonal;
// on the desktop it keeps its 50 dp and its 30 / 20 dp padding.
TEST_F(SelectorsFixture, TextsStayInsideTheirOwnTriangle) {
    struct Size {
        const char* what;
        QSize area;
        bool full_setting;
    };
    const Size sizes[] = {{"desktop 800 x 360", {394, 163}, true}, {"kiosk 480 x 320", {234, 138}, false}};
    const std::vector<QString> counts = {"1", "4", "9", "12"};
    const std::vector<QString> divisions = {"2t", "4", "4t", "8", "8t", "16"};
    for (const Size& size : sizes) {
        area.resize(size.area);
        test::process_events();
        for (TriangleButton* triangle : {count, division}) {
            const double w = triangle->width(), h = triangle->height();
            for (const QString& text : triangle == count ? counts : divisions) {
                SCOPED_TRACE(std::string(size.what) + " " + text.toStdString());
                triangle->set_text(text);
                if (size.full_setting) {
                    const TriangleText setting = triangle->text_setting();
                    EXPECT_EQ(setting.font_size, dp(50));
                    EXPECT_EQ(setting.pad_x, dp(30));
                    EXPECT_EQ(setting.pad_y, dp(20));
                }
                QImage image(triangle->size(), QImage::Format_RGB32);
                image.fill(Qt::black);
                triangle->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // on black
                int ink = 0, astray = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        if (qGray(image.pixel(x, y)) < 60) continue;  // the faint fill and diagonal
                        ++ink;
                        const QPointF at(x + 0.5, y + 0.5);
                        // Which side of the drawn line from (10, h - 10) to (w - 10, 10).
                        const double side = (w - 20) * (at.y() - (h - 10)) + (h - 20) * (at.x() - 10);
                        const bool on_own_side = triangle == count ? side < 0 : side > 0;
                        if (!triangle->hit(at) || !on_own_side) ++astray;
                    }
                EXPECT_GT(ink, 50);
                EXPECT_EQ(astray, 0);
            }
        }
    }
}

namespace {
// Points on a circle about the tempo display's centre (200 x 200, centre 100, 100), y down.
QPointF on_circle(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return {100 + 80 * std::cos(r), 100 - 80 * std::sin(r)};
}
}  // namespace

TEST_F(SelectorsFixture, DialTurnsTheTempoInHalfSteps) {
    send_mouse(tempo, QEvent::MouseButtonPress, on_circle(90));
    EXPECT_TRUE(tempo->dial().enable_drag);
    send_mouse(tempo, QEvent::MouseMove, on_circle(88.4));  // 1.6 clockwise: one half step
    EXPECT_DOUBLE_EQ(tempo->new_val(), 120.5);
    EXPECT_EQ(host.tempo, 120);
    send_mouse(tempo, QEvent::MouseMove, on_circle(86.8));
    EXPECT_DOUBLE_EQ(tempo->new_val(), 121.0);
    EXPECT_EQ(host.tempo, 121);
    // A drag that left the widget still turns it about its centre; one step per move however large.
    send_mouse(tempo, QEvent::MouseMove, QPointF(600, 100));
    EXPECT_DOUBLE_EQ(tempo->new_val(), 121.5);
    send_mouse(tempo, QEvent::MouseButtonRelease, QPointF(0, 0));
    EXPECT_FALSE(tempo->dial().enable_drag);
    EXPECT_FALSE(tempo->active_edge().empty());
}

TEST_F(SelectorsFixture, DialValueBoundsAndSync) {
    struct Case { int tempo; double proposed; double new_val; int tempo_after; };
    const Case cases[] = {
        {300, 300.5, 300, 300}, {30, 29.5, 30, 30}, {120, 120.5, 120.5, 120}, {120, 121.0, 121.0, 121},
    };
    for (const auto& c : cases) {
        host.tempo = c.tempo;
        tempo->on_set_new_value(c.tempo);  // the tab's observer keeps the dial in step
        tempo->on_set_new_value(c.proposed);
        EXPECT_DOUBLE_EQ(tempo->new_val(), c.new_val) << c.proposed;
        EXPECT_EQ(host.tempo, c.tempo_after) << c.proposed;
    }
}

TEST_F(SelectorsFixture, DialOutsideOrPreferenceOff) {
    // A drag that starts outside the display does nothing, even across it.
    send_mouse(&area, QEvent::MouseButtonPress, QPointF(250, -20));
    EXPECT_FALSE(tempo->dial().enable_drag);
    app.preferences["enable_tempo_dial"] = false;
    send_mouse(tempo, QEvent::MouseButtonPress, on_circle(90));
    EXPECT_FALSE(tempo->dial().enable_drag);
    EXPECT_TRUE(tempo->enabled()) << "still a plain selector";
    send_mouse(tempo, QEvent::MouseMove, on_circle(80));
    EXPECT_DOUBLE_EQ(tempo->new_val(), 120);
    EXPECT_FALSE(tempo->active_edge().empty()) << "the line stays until update_view";
    tempo->update_view();
    EXPECT_TRUE(tempo->active_edge().empty());
    send_mouse(tempo, QEvent::MouseButtonRelease, on_circle(80));
}
