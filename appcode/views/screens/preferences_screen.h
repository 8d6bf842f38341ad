#pragma once
#include <QCheckBox>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appcode/views/base_screen.h"

namespace rvx {

class Label;
class PreferencesDescriptionSwitch;

// One row of the preferences screen: the preference key, its caption and description (message
// ids) and the post-save hook run after a change ("" for none).
struct PreferenceRowSpec {
    const char* setting_name;
    const char* text;
    const char* text_help;
    const char* post_save;
};
// The ten rows, in the order of DEFAULT_PREFERENCES_VALUE (use_simplified_division_symbols has none).
const std::vector<PreferenceRowSpec>& preference_rows();

// What must follow a saved preference at once. A hook applies the value just saved (state); when it
// cannot, it takes the change back through undo and answers false.
class PostSaveHooks {
public:
    using Hook = bool (*)(bool state, const std::function<void()>& undo);
    // Every registered label rebuilds its text (icons with or without their captions).
    static bool restart_labels(bool state, const std::function<void()>& undo);
    // The click engine is stopped, destroyed and built again as the preference now chooses.
    static bool reinit_clicker(bool state, const std::function<void()>& undo);
    // The hook of a name; nullptr for "" or an unknown name.
    static Hook get(const std::string& name);
};

// The row's switch, drawn as a sliding on/off switch that the whole widget toggles: a change of
// position by the user saves it; a position applied by set_initial_state does not.
class SwitchPreferences : public QCheckBox {
    Q_OBJECT
public:
    explicit SwitchPreferences(PreferencesDescriptionSwitch* w_root, QWidget* parent = nullptr);
    PreferencesDescriptionSwitch* w_root;
    bool initial_state = false;
    // Shows value without saving it.
    void set_initial_state(bool value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void on_active(bool value);
};

// A preference: caption and description over the switch. Building the row writes nothing; a change
// of the switch saves the whole preferences dictionary and runs the row's hook.
class PreferencesDescriptionSwitch : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesDescriptionSwitch(const PreferenceRowSpec& entry, QWidget* parent = nullptr);

    QString setting_name() const { return setting_name_; }
    QString post_save() const { return post_save_; }
    // The value last given to set_value; none until then.
    std::optional<bool> switch_state() const { return switch_state_; }
    bool switch_disabled() const { return switch_disabled_; }
    void set_switch_disabled(bool disabled);
    Label* text_label() const { return text_; }
    Label* text_help_label() const { return text_help_; }
    SwitchPreferences* button() const { return button_; }

    // The stored value, else the default.
    std::optional<bool> get_default_value() const;
    // Takes value as the row's state; with manual it is stored (memory, then database), then the
    // hook runs. A hook that cannot apply it has taken the change back: the switch returns.
    void set_value(bool value, bool manual = false);

private:
    void on_kv_post();
    void show_state(bool value);

    QString setting_name_;
    QString post_save_;
    std::optional<bool> switch_state_;
    bool switch_disabled_ = false;
    Label* text_;
    Label* text_help_;
    SwitchPreferences* button_;
};

// The preferences as a scrolling list of switches ("screen_preferences").
class ScreenPreferences : public RvxScreen {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_preferences";

    explicit ScreenPreferences(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);
    const std::vector<PreferencesDescriptionSwitch*>& rows() const { return rows_; }
    PreferencesDescriptionSwitch* row(const QString& setting_name) const;
    Label* title() const { return title_; }

private:
    std::vector<PreferencesDescriptionSwitch*> rows_;
    Label* title_;
};

}  // namespace rvx
