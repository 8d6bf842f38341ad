#pragma once
// The metronome tab as a real widget over a real database file, with an engine that records calls.
#include <gtest/gtest.h>

#include <QString>

#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/views/metronome/setting_select.h"
#include "views/playing_tab_fixture.h"

namespace rvx::test {

class MetronomeTest : public PlayingTabTest<MetronomeTabbedPanelItem> {
protected:
    MetronomeTest() : PlayingTabTest({800, 360}) {}

    // The text of a setting selector, or "<none>" when the tab has no selector id.
    QString text_of(const char* id) const {
        auto* s = tab->findChild<LabelMetronomeSettingSelect*>(id);
        return s ? s->text() : QString("<none>");
    }
};

}  // namespace rvx::test
