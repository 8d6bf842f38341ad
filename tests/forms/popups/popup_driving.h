#pragma once
// Driving popups and their forms as a user does, under the test's ScopedManualClock: a finger on a
// widget, typing, a select input's option chosen by touch, and letting the fades run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "appcode/forms/drop_down.h"
#include "appcode/utils/clock.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

namespace rvx::test {

struct PopupDriving {
    // Lets the fades (0.2 s) and the deletions they end in run.
    static void settle(double seconds = 0.3) {
        auto* clock = dynamic_cast<ManualClock*>(&Clock::instance());
        ASSERT_NE(clock, nullptr) << "the fades are driven by a ScopedManualClock";
        clock->advance(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_events();
    }
    // A finger on the middle of w.
    static void press(QWidget* w) { tap(w, w->rect().center()); }
    static void type(QLineEdit* input, const QString& text) {
        input->clear();
        QTest::keyClicks(input, text);
    }
    // The option labelled label of a select input, chosen by touch.
    static void choose(FormDropDownTrigger* trigger, const QString& label) {
        press(trigger);
        FormDropDown* dropdown = trigger->dropdown();
        ASSERT_TRUE(dropdown->is_open());
        int row = -1;
        for (size_t i = 0; i < dropdown->options().size(); ++i)
            if (dropdown->options()[i].label == label) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << label.toStdString();
        FormDropDownList* list = dropdown->list();
        list->scrollTo(list->record_model()->index(row));
        tap(list->viewport(), list->row_rect(row).center());
        settle();
    }
    // The open prompt box of type T over w (the newest), or nullptr.
    template <typename T>
    static T* open_box(QWidget* w) {
        T* found = nullptr;
        if (!w) return found;
        for (T* box : w->findChildren<T*>())
            if (box->is_open() && !box->is_closing()) found = box;
        return found;
    }
};

}  // namespace rvx::test
