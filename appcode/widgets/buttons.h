#pragma once
#include <QColor>
#include <QMargins>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "appcode/utils/scoped_hook.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/press_button.h"
#include "appcode/widgets/text_style.h"

class QPainter;

namespace rvx {

// Icon glyphs of the icon font.
namespace Icon {
inline const QString play = QString(QChar(0xF04B));
inline const QString pause = QString(QChar(0xF04C));
inline const QString lock = QString(QChar(0xF023));
inline const QString star = QString(QChar(0xF005));
inline const QString tap_tempo = QString(QChar(0xF0A6));
inline const QString load_playlist = QString(QChar(0xF093));
inline const QString adjust_song = QString(QChar(0xF040));
inline const QString previous_song = QString(QChar(0xF049));
inline const QString next_song = QString(QChar(0xF050));
inline const QString concert = QString(QChar(0xF008));
inline const QString settings = QString(QChar(0xF085));
inline const QString back = QString(QChar(0xF053));
inline const QString next = QString(QChar(0xF054));
inline const QString add = QString(QChar(0xF055));
inline const QString trash = QString(QChar(0xF1F8));
inline const QString swap_position = QString(QChar(0xF07D));
inline const QString edit_mode = QString(QChar(0xF0CB));
inline const QString view = QString(QChar(0xF06E));
inline const QString beat_dot = QString(QChar(0xF111));
inline const QString footswitch = QString(QChar(0x0100));
inline const QString account = QString(QChar(0xF007));
inline const QString preferences = QString(QChar(0xF1DE));
inline const QString songs = QString(QChar(0xF001));
inline const QString playlists = QString(QChar(0x03A9));
inline const QString sounds = QString(QChar(0xF09B));
inline const QString language = QString(QChar(0xF1AB));
inline const QString footswitch_tile = QString(QChar(0xF287));
inline const QString backups = QString(QChar(0x00FE));
inline const QString partners = QString(QChar(0xF295));
inline const QString help = QString(QChar(0xF059));
inline const QString bluetooth = QString(QChar(0xF293));
inline const QString usb = QString(QChar(0xF287));
inline const QString midi = QString(QChar(0x00FF));
}  // namespace Icon

// Where a bound text is looked up. table: MainApp::trans, the current language's table of the
// message ids the layouts use (an id it lacks reads "???????"), Trans::_ before there is one.
// catalogue: Trans::_, the current language's catalogues (the id itself when none holds it), for
// texts whose id may lie outside the table: the labels of choices and rows, captions such as
// "Log in", and data shown as its own label (a device name).
enum class TextLookup { table, catalogue };

// The text of message_id in the current language, looked up as lookup says.
QString translated(const QString& message_id, TextLookup lookup = TextLookup::table);

// The message id a widget's text follows, and how it is looked up (Label, Button).
struct TextBinding {
    QString id;
    TextLookup lookup = TextLookup::table;
    // Keeps the id and registers owner in MainApp::labels; an empty id ends the binding (false).
    bool bind(QObject* owner, const QString& message_id, TextLookup how);
    bool bound() const { return !id.isEmpty(); }
    QString text() const { return translated(id, lookup); }
};

// Following the language, the one way: a widget that shows a translated text offers
// Relabelable::reset_label(), registers itself in MainApp::labels and rebuilds its text there;
// the language switch (MainApp::_init_translations) and the preference show_labels_on_icons call
// reset_all_labels() (main_app.h). For a toolkit widget it is one line: Label::bind_text(id),
// Button::bind_text(id), SymbolLabelButton::bind_label(id).

// The toolkit's button: a press-acting push button that draws its own text, plain or markup, in
// its text style over a background tinted by background_color.
class Button : public PressButton, public Relabelable {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& text, QWidget* parent = nullptr);

    // Shows translated(message_id, lookup) now and again at every reset_label() (registered in
    // MainApp::labels). An empty id ends the binding and leaves the text as it is.
    void bind_text(const QString& message_id, TextLookup lookup = TextLookup::table);
    QString text_id() const { return binding_.id; }
    void reset_label() override;

    const TextStyle& text_style() const { return style_; }
    // A wrapping style wraps at the width of the text box (the button less its padding).
    void set_text_style(const TextStyle& style);
    // Space between the button's edges and its text box; none by default.
    void set_padding(const QMargins& padding);
    QMargins padding() const { return padding_; }
    QColor color() const { return style_.color; }  // the text (glyph) colour
    QColor background_color() const;
    void set_background_color(const QColor& color);

    // What the button shows: its text laid out (plain text for tests).
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The tint of the background; the colour buttons follow the palette.
    virtual QColor effective_background() const { return background_color_; }
    // Whether the face is drawn pressed: while held down, and a toggle while its state is down.
    virtual bool face_down() const { return isDown(); }
    // The background under the text: the grey face, tinted, pressed or not, paler when disabled.
    virtual void paint_face(QPainter& painter) const;
    void paintEvent(QPaintEvent* e) override;
    void sync_renderer() const;
    QRectF text_box() const;

private:
    void init();
    TextBinding binding_;
    TextStyle style_;
    QMargins padding_;
    QColor background_color_{Qt::white};
    mutable MarkupRenderer renderer_;
};

// Signal-coloured buttons of the action rows; they follow the palette's entries.
class ButtonRed : public Button {
    Q_OBJECT
public:
    using Button::Button;

protected:
    QColor effective_background() const override;
};

class ButtonYellow : public Button {
    Q_OBJECT
public:
    using Button::Button;

protected:
    QColor effective_background() const override;
};

class ButtonGreen : public Button {
    Q_OBJECT
public:
    using Button::Button;

protected:
    QColor effective_background() const override;
};

// The framework's toggle button: its state ("normal" or "down") flips on every press, by mouse or
// touch, and the face is drawn pressed while "down". set_state by code does the same;
// state_changed fires only on a real change.
class ToggleButton : public Button {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget* parent = nullptr);
    explicit ToggleButton(const QString& text, QWidget* parent = nullptr);

    QString state() const { return state_; }
    void set_state(const QString& state);

signals:
    void state_changed(const QString& state);

protected:
    bool face_down() const override { return isDown() || state_ == QLatin1String("down"); }

private:
    void init();
    QString state_ = QStringLiteral("normal");
};

// A button whose whole text is drawn in the icon font (as a rule one glyph).
class SymbolButton : public Button {
    Q_OBJECT
public:
    explicit SymbolButton(QWidget* parent = nullptr);
    explicit SymbolButton(const QString& glyph, QWidget* parent = nullptr);
};

// An icon with a translated caption under it: 60 x 60 dp, markup text rebuilt by reset_label().
// Registers itself in MainApp::labels.
class SymbolLabelButton : public Button {
    Q_OBJECT
public:
    explicit SymbolLabelButton(QWidget* parent = nullptr);
    SymbolLabelButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QString icon() const { return icon_; }
    void set_icon(const QString& icon) { icon_ = icon; }  // shown at the next reset_label()
    QString label() const { return label_; }
    void set_label(const QString& label) { label_ = label; }  // shown at the next reset_label()
    // The label follows message_id: its text in the current language now and at every reset_label().
    void bind_label(const QString& message_id);
    int interline_size() const { return interline_size_; }
    int label_size() const { return label_size_; }

    void reset_label() override;

private:
    void init();
    QString icon_;
    QString label_;
    QString label_id_;
    int interline_size_ = 0;
    int label_size_ = 0;
};

using IconValue = std::pair<QString, QColor>;  // (glyph, glyph colour)

// Two states: shows values[0] while enabled() is false and values[1] while it is true.
// Only the owner changes the state; a press does not.
class SymbolLabelToggleButton : public SymbolLabelButton {
    Q_OBJECT
public:
    explicit SymbolLabelToggleButton(QWidget* parent = nullptr);
    SymbolLabelToggleButton(std::vector<IconValue> values, const QString& label, QWidget* parent = nullptr);

    const std::vector<IconValue>& values() const { return values_; }
    void set_values(std::vector<IconValue> values);
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);  // a change shows the matching entry and rebuilds the caption

signals:
    void enabled_changed(bool value);

private:
    void show_entry();
    std::vector<IconValue> values_;
    bool enabled_ = false;
};

// Several states, advanced cyclically by change_state().
class SymbolLabelMultiToggleButton : public SymbolLabelButton {
    Q_OBJECT
public:
    explicit SymbolLabelMultiToggleButton(QWidget* parent = nullptr);
    SymbolLabelMultiToggleButton(std::vector<IconValue> values, const QString& label, QWidget* parent = nullptr);

    const std::vector<IconValue>& values() const { return values_; }
    void set_values(std::vector<IconValue> values);  // back to state 0
    int toggle_state() const { return toggle_state_; }
    int max_values() const { return max_values_; }
    void change_state();

signals:
    void toggle_state_changed(int state);

private:
    void show_entry();
    std::vector<IconValue> values_;
    int toggle_state_ = 0;
    int max_values_ = 0;
};

// A square tile of the settings tab: fills its grid column, as high as it is wide.
class SettingsButton : public SymbolLabelButton {
    Q_OBJECT
public:
    explicit SettingsButton(QWidget* parent = nullptr);
    SettingsButton(const QString& icon, const QString& label, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override;

private:
    void init();
};

// The view button of list rows (the eye glyph), 42 x 42 dp.
class ViewButton : public SymbolButton {
    Q_OBJECT
public:
    explicit ViewButton(QWidget* parent = nullptr);
};

// Plays one click sample of a sample set on every press; 50 x 50 dp, the play glyph, tinted by
// strength (1 green, 2 yellow, 3 red). Throws std::out_of_range for another strength.
class PlaySoundButton : public SymbolButton {
    Q_OBJECT
public:
    struct Entry {
        QColor color;
        QString path;  // template; "{}" takes the sample set
    };
    // Loads and starts the sample file at path; false when it cannot be loaded.
    using SamplePlayer = std::function<bool(const QString& path)>;

    PlaySoundButton(int strength, const QString& sound, QWidget* parent = nullptr);

    const std::map<int, Entry>& mapping() const { return mapping_; }
    int strength() const { return strength_; }
    QString sound() const { return sound_; }  // the sample file of this button
    void _play();

private:
    static SamplePlayer exchange_sample_player(SamplePlayer player);

public:
    // Installs the player every button uses while alive: the application shell's, connected to the
    // sound player, or a test's. Without one a press only writes a debug line.
    using ScopedSamplePlayer = ScopedHook<SamplePlayer, &PlaySoundButton::exchange_sample_player>;

private:
    std::map<int, Entry> mapping_;
    int strength_;
    QString sound_;
};

using ScopedSamplePlayer = PlaySoundButton::ScopedSamplePlayer;

}  // namespace rvx
